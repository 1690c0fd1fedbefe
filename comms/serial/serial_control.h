#pragma once
// The serial-port control that the line, pager and voice-modem members of
// the utility class drive.  The caller owns the control and passes it in;
// the members use only what is declared here.  SerialPort (serial_port.h)
// is the termios implementation; tests may put a scripted control in its
// place.
//
// Text passes one byte per character.  A member that the control cannot
// carry out (a port that does not exist or is taken, settings it cannot
// use, input or output on a closed port) throws AddsError.
#include <string>

class SerialControl {
 public:
  virtual ~SerialControl() = default;

  // The kind of control.  A control of type "XMComm" hands its received
  // text out through InputData instead of Input.
  virtual std::string TypeName() const = 0;

  virtual bool PortOpen() const = 0;
  virtual void SetPortOpen(bool open) = 0;

  // Port number, mapped to a device by the control.
  virtual void SetCommPort(int port) = 0;
  // Line settings "baud,parity,data bits,stop bits", for example "9600,N,8,1".
  virtual void SetSettings(const std::string& settings) = 0;
  virtual void SetDTREnable(bool enable) = 0;
  // 0: no flow control; 1: XON/XOFF; 2: RTS/CTS; 3: both.
  virtual void SetHandshaking(int mode) = 0;
  virtual void SetInBufferSize(int size) = 0;
  virtual void SetOutBufferSize(int size) = 0;
  virtual int OutBufferSize() const = 0;

  // Received characters waiting.
  virtual long InBufferCount() = 0;
  // Every received character waiting, removed from the control.
  virtual std::string Input() = 0;
  virtual std::string InputData() { return Input(); }
  // Queues the text for transmission.
  virtual void Output(const std::string& text) = 0;
  // Characters queued and not yet transmitted.
  virtual long OutBufferCount() = 0;
};
