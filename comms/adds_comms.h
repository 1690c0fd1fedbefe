#pragma once
// AddsComms: the communications part of the utility class Adds.
#include "comms/adds_net.h"
#include "comms/adds_serial.h"

class AddsComms : public AddsNet, public AddsSerial {
 public:
  AddsComms() = default;
  virtual ~AddsComms() = default;
};
