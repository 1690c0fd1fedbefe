#pragma once
// AddsComms: the communications part of the utility class Adds.
#include "comms/network/adds_net.h"
#include "comms/serial/adds_serial.h"

class AddsComms : public AddsNet, public AddsSerial {
 public:
  AddsComms() = default;
  virtual ~AddsComms() = default;
};
