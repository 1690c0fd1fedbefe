/*
 * Runs the real SerialPort against the system's terminal layer: how port numbers become device
 * paths, which settings are refused, and how bytes travel over a pseudo-terminal. PtyLine names
 * its slave as port 7 through OSTREVO_COMM_PORTS and removes the variable when destroyed, so it
 * must exist before a port is opened on it. In the modem test a second thread plays the far side
 * in real time while the main thread dials.
 */
#include "comms/serial/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "comms/adds_comms.h"
#include "comms/serial/tests/serial_test_support.h"

using serial_test::PtyLine;

namespace {

TEST(SerialPort, PortNumbersMapToDevicesThroughTheSetting) {
  ::unsetenv("OSTREVO_COMM_PORTS");
  // Without the variable, port N is /dev/ttyS(N-1), so port 1 is ttyS0.
  EXPECT_EQ(SerialPort::DevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(SerialPort::DevicePath(4), "/dev/ttyS3");
  ::setenv("OSTREVO_COMM_PORTS", "1=/dev/ttyUSB0; 12=/dev/pts/9", 1);
  // The path changes as soon as the variable does, so it is looked up on each call and not kept.
  // Entries are separated by semicolons, and a blank after one is allowed.
  EXPECT_EQ(SerialPort::DevicePath(1), "/dev/ttyUSB0");
  EXPECT_EQ(SerialPort::DevicePath(12), "/dev/pts/9");
  // A port that the variable does not list falls back to the default path.
  EXPECT_EQ(SerialPort::DevicePath(2), "/dev/ttyS1");
  ::unsetenv("OSTREVO_COMM_PORTS");
}

TEST(SerialPort, RefusesSettingsTheLineCannotTake) {
  SerialPort port;
  // Each text breaks one rule: too few parts, a rate that is no standard speed, an unknown parity,
  // data or stop bits out of range, a rate that is no number, or a part too many.
  for (const char* bad : {"", "9600", "9600,N,8", "9601,N,8,1", "9600,X,8,1", "9600,N,9,1", "9600,N,8,3",
                          "fast,N,8,1", "9600,N,8,1,1"}) {
    EXPECT_THROW(port.SetSettings(bad), AddsError) << bad;
  }
  // The parity letter is accepted in lower case too.
  for (const char* good : {"9600,N,8,1", "1200,e,7,2", "300,O,5,1.5", "115200,M,8,1", "2400,S,7,1"}) {
    EXPECT_NO_THROW(port.SetSettings(good)) << good;
  }
  EXPECT_THROW(port.SetCommPort(0), AddsError);
}

TEST(SerialPort, OpeningAMissingDeviceFails) {
  ::setenv("OSTREVO_COMM_PORTS", "5=/nonexistent/ttyNone", 1);
  SerialPort port;
  port.SetCommPort(5);
  EXPECT_THROW(port.SetPortOpen(true), AddsError);
  EXPECT_FALSE(port.PortOpen());
  // Reading or writing a closed port throws here; giving empty or false instead is left to the
  // AddsComms members.
  EXPECT_THROW(port.Output("x"), AddsError);
  EXPECT_THROW(port.Input(), AddsError);
  ::unsetenv("OSTREVO_COMM_PORTS");
}

TEST(SerialPort, CarriesBytesBothWaysOverAPseudoTerminal) {
  PtyLine line;
  SerialPort port;
  port.SetCommPort(PtyLine::kPort);
  port.SetSettings("19200,E,7,1");
  port.SetPortOpen(true);
  ASSERT_TRUE(port.PortOpen());
  EXPECT_THROW(port.SetCommPort(2), AddsError);  // not while open

  // The line is raw: every byte value passes unchanged, nothing is echoed.
  std::string all;
  // The counter is an int because an unsigned char would wrap at 255 and the loop would never end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  port.Output(all);
  // 0xFF is sent last and occurs once, so waiting for it returns all 256 bytes.
  EXPECT_EQ(line.Expect(std::string(1, '\xFF')), all);
  EXPECT_EQ(port.OutBufferCount(), 0);

  line.Send("AT\r\nOK\r\n\x10\x03");
  long count = 0;
  // The bytes need real time to cross the line, so this polls for up to about 0.4 s. Counting does
  // not consume them, which is why Input() still gets all 10.
  for (int i = 0; i < 200 && count < 10; ++i) {
    count = port.InBufferCount();
    ::usleep(2000);
  }
  EXPECT_EQ(count, 10);
  EXPECT_EQ(port.Input(), "AT\r\nOK\r\n\x10\x03");
  EXPECT_EQ(port.InBufferCount(), 0);
  EXPECT_EQ(port.Input(), "");

  termios t{};
  // Line settings belong to the terminal and not to a descriptor, so a second open of the slave
  // sees what the port has set.
  int fd = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::tcgetattr(fd, &t), 0);
  ::close(fd);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  // (A pseudo-terminal keeps 8 bits without parity whatever it is told.)
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

  port.SetPortOpen(false);
  EXPECT_FALSE(port.PortOpen());
}

TEST(SerialPort, OnePortOneControl) {
  PtyLine line;
  SerialPort first, second;
  first.SetCommPort(PtyLine::kPort);
  second.SetCommPort(PtyLine::kPort);
  first.SetPortOpen(true);
  // The claim is between SerialPort objects: the first one opens although PtyLine itself holds the
  // slave open, and closing it frees the port for the second.
  EXPECT_THROW(second.SetPortOpen(true), AddsError);
  first.SetPortOpen(false);
  EXPECT_NO_THROW(second.SetPortOpen(true));
}

// A Hayes modem on the far side of the line: the set-up is answered OK, the
// dial command is echoed and the call connects.
TEST(SerialPort, DialsThroughAHayesModem) {
  struct Case {
    const char* name;
    int connectDelayMs;  // real time after the echo
    const char* answer;
    bool connected;
  } cases[] = {
      {"answer with the echo", 0, "\r\nCONNECT 9600\r\n", true},
      {"answer after a pause", 600, "\r\nCONNECT 2400/ARQ\r\n", true},
      {"no carrier", 600, "\r\nNO CARRIER\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FastClock clock{FastClock::SkipSleeps{}};
    PtyLine line;
    line.Play([&](PtyLine& modem) {
      std::string init = modem.Expect("\r");
      // Play() catches what the modem thread throws and keeps the message, which Error() hands to
      // the main thread below.
      if (init != "AT&FE1V1\r") throw std::runtime_error("set-up: " + init);
      modem.Send("AT&FE1V1\r\r\nOK\r\n");
      std::string dial = modem.Expect("\r");
      if (dial != "ATDT0123456789\r") throw std::runtime_error("dial: " + dial);
      if (c.connectDelayMs == 0) {
        // Expect() returned the command with its CR, so sending it back is the echo, and the
        // answer follows in the same write.
        modem.Send(dial + c.answer);
      } else {
        modem.Send(dial);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.connectDelayMs));
        modem.Send(c.answer);
      }
    });
    SerialPort port;
    AddsComms adds;
    EXPECT_EQ(adds.SERIAL_Connect(port, PtyLine::kPort, 9600, 8, true, 1, "AT&FE1V1", "0123456789", 30),
              c.connected);
    // The script must have finished before its error is read; otherwise a late failure would be
    // missed.
    line.Join();
    EXPECT_EQ(line.Error(), "");
    EXPECT_EQ(port.PortOpen(), c.connected);
  }
}

}  // namespace
