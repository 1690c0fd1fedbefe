#pragma once
// SerialPort: the serial-port control over a POSIX terminal device
// (termios), raw 8-bit, non-blocking.  The port number maps to a device
// through the setting OSTREVO_COMM_PORTS in the environment, "n=path" pairs
// separated by ";" (for example "1=/dev/ttyUSB0;3=/dev/pts/4"); a number
// that the setting does not name is /dev/ttyS<n-1>, as COM1 is ttyS0.
#include <string>

#include "comms/serial/serial_control.h"
#include "core/base/posix_io.h"

class SerialPort : public SerialControl {
 public:
  SerialPort() = default;
  ~SerialPort() override;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  std::string TypeName() const override { return "SerialPort"; }

  bool PortOpen() const override { return fd_.valid(); }
  // Opening fails (AddsError) when the device is missing, taken by another
  // control or program, or not a terminal.  Closing sends what the device
  // still takes without waiting and drops the rest.
  void SetPortOpen(bool open) override;

  // Refused while the port is open.
  void SetCommPort(int port) override;
  int CommPort() const { return port_; }
  // Checked at once (AddsError on a text the line cannot take) and applied
  // at once to an open port.
  void SetSettings(const std::string& settings) override;
  const std::string& Settings() const { return settings_; }
  void SetDTREnable(bool enable) override;
  void SetHandshaking(int mode) override;
  void SetInBufferSize(int size) override;
  void SetOutBufferSize(int size) override;
  int InBufferSize() const { return inSize_; }
  int OutBufferSize() const override { return outSize_; }

  long InBufferCount() override;
  std::string Input() override;
  void Output(const std::string& text) override;
  long OutBufferCount() override;

  // The device that a port number stands for.
  static std::string DevicePath(int port);

 private:
  void Apply();
  void Flush();
  void RequireOpen(const char* what) const;

  posix_io::UniqueFd fd_;
  int port_ = 1;
  std::string settings_ = "9600,N,8,1";
  bool dtr_ = false;
  int handshaking_ = 0;
  int inSize_ = 1024;
  int outSize_ = 512;
  std::string pending_;  // accepted by Output, not yet taken by the device
};
