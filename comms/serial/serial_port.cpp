/*
 * Drives a serial device through termios without ever blocking on it. Settings are checked and
 * stored while the port is closed; opening applies them all, and later changes of line settings,
 * DTR or flow control are applied at once. Output goes through a queue that no thread empties: it
 * moves on only when a call such as Output, Input or one of the counts flushes it, so a caller
 * waiting for its text to leave must keep asking. Failures to open or configure are thrown as
 * AddsError, while a failing read or write just ends the transfer.
 */
#include "comms/serial/serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/base/adds_error.h"
#include "core/base/text_tools.h"

namespace {

struct LineSettings {
  speed_t speed = B9600;
  char parity = 'N';
  int dataBits = 8;
  bool twoStopBits = false;
};

[[noreturn]] void Fail(AddsError::Kind kind, const std::string& what) { throw AddsError(kind, what); }

// The pieces of a setting, every blank in them dropped ("9600, N" is "9600" and "N").
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts = tools::Split(text, sep);
  for (std::string& p : parts) p.erase(std::remove(p.begin(), p.end(), ' '), p.end());
  return parts;
}

bool ParseWhole(const std::string& s, long& out) {
  long long v = 0;
  // Nine digits fit a long even where it has 32 bits.
  if (!tools::WholeNumber(s, v, {.maxDigits = 9})) return false;
  out = static_cast<long>(v);
  return true;
}

speed_t SpeedOf(long baud) {
  switch (baud) {
    case 110:
      return B110;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 921600:
      return B921600;
    default:
      // B0 stands for "not supported" here. As a line speed it would mean hang up, so Parse
      // refuses it.
      return B0;
  }
}

LineSettings Parse(const std::string& settings) {
  // Never returns, since Fail throws; the result type only lets callers write "return bad()".
  auto bad = [&]() -> LineSettings {
    Fail(AddsError::Kind::InvalidArgument, "Configuración de puerto serie no válida: " + settings);
  };
  auto parts = Split(settings, ',');
  if (parts.size() != 4) return bad();
  LineSettings ls;
  long baud = 0, data = 0;
  if (!ParseWhole(parts[0], baud) || (ls.speed = SpeedOf(baud)) == B0) return bad();
  if (parts[1].size() != 1) return bad();
  // Clearing bit 0x20 turns 'n' (0x6E) into 'N' (0x4E); the check that follows refuses whatever is
  // not one of the five letters.
  ls.parity = static_cast<char>(parts[1][0] & ~0x20);  // upper case
  if (std::string_view("NEOMS").find(ls.parity) == std::string_view::npos) return bad();
  if (!ParseWhole(parts[2], data) || data < 5 || data > 8) return bad();
  ls.dataBits = static_cast<int>(data);
  if (parts[3] == "1")
    ls.twoStopBits = false;
  else if (parts[3] == "2" || parts[3] == "1.5")  // the UART gives 1.5 for CSTOPB with 5 data bits
    ls.twoStopBits = true;
  else
    return bad();
  return ls;
}

}  // namespace

SerialPort::~SerialPort() {
  // One last try to hand over queued text; what the device does not take at once is lost.
  if (fd_) Flush();
}

// The environment maps ports as "1=/dev/ttyUSB0;2=/dev/ttyUSB1"; the first matching pair wins and
// malformed ones are skipped. Without a match, port 1 becomes /dev/ttyS0, as the device names
// count from 0.
std::string SerialPort::DevicePath(int port) {
  if (const char* map = std::getenv("OSTREVO_COMM_PORTS")) {
    for (const std::string& pair : Split(map, ';')) {
      auto eq = pair.find('=');
      long n = 0;
      if (eq != std::string::npos && ParseWhole(pair.substr(0, eq), n) && n == port)
        return pair.substr(eq + 1);
    }
  }
  return "/dev/ttyS" + std::to_string(port - 1);
}

void SerialPort::RequireOpen(const char* what) const {
  if (!fd_) Fail(AddsError::Kind::InvalidArgument, std::string(what) + ": el puerto serie no está abierto");
}

void SerialPort::SetPortOpen(bool open) {
  if (!open) {
    if (fd_) {
      Flush();
      fd_.reset();
    }
    // Text left over must not go out on the next connection.
    pending_.clear();
    return;
  }
  if (fd_) return;
  if (port_ < 1) Fail(AddsError::Kind::InvalidArgument, "Número de puerto no válido");
  Parse(settings_);  // refuse bad settings before touching the device
  std::string path = DevicePath(port_);
  // O_NONBLOCK keeps the open from waiting for a carrier and later reads and writes from stalling
  // the caller; O_NOCTTY keeps the line from becoming the controlling terminal.
  posix_io::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) Fail(AddsError::Kind::FileError, "No se puede abrir el puerto COM" + std::to_string(port_));
  if (!::isatty(fd.get()))
    Fail(AddsError::Kind::FileError, "COM" + std::to_string(port_) + " no es un puerto serie");
  // One control a port: a second opener (here or in another program) is refused.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
    Fail(AddsError::Kind::FileError, "El puerto COM" + std::to_string(port_) + " está en uso");
  // Only a device that passed every check becomes the member; until here a throw closes the local
  // descriptor and the port stays closed.
  fd_ = std::move(fd);
  try {
    Apply();
  } catch (...) {
    // A port that could not be configured must not be left looking open.
    fd_.reset();
    throw;
  }
  // Drops bytes that arrived before the settings were in force.
  tcflush(fd_.get(), TCIOFLUSH);
}

void SerialPort::Apply() {
  // The setters call this on a closed port too; their values then wait for SetPortOpen.
  if (!fd_) return;
  LineSettings ls = Parse(settings_);
  termios t{};
  if (tcgetattr(fd_.get(), &t) != 0)
    Fail(AddsError::Kind::FileError, "No se puede configurar el puerto serie");
  // Raw mode comes first because it sets eight data bits and no parity itself, which would
  // overwrite the flags chosen below.
  cfmakeraw(&t);
  cfsetispeed(&t, ls.speed);
  cfsetospeed(&t, ls.speed);
  // Cleared before setting, so that nothing of the previous configuration remains.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  // CLOCAL ignores the carrier line, so the port also works before a modem has connected.
  t.c_cflag |= CREAD | CLOCAL;
  switch (ls.dataBits) {
    case 5:
      t.c_cflag |= CS5;
      break;
    case 6:
      t.c_cflag |= CS6;
      break;
    case 7:
      t.c_cflag |= CS7;
      break;
    default:
      t.c_cflag |= CS8;
      break;
  }
  switch (ls.parity) {
    case 'E':
      t.c_cflag |= PARENB;
      break;
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      break;
    case 'M':
      // With CMSPAR the parity bit is constant: PARODD makes it mark (1), its absence space (0).
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case 'S':
      t.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (ls.twoStopBits) t.c_cflag |= CSTOPB;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  // The mode is read as two bits, so 3 switches on both kinds of flow control.
  if (handshaking_ & 1) t.c_iflag |= IXON | IXOFF;
  if (handshaking_ & 2) t.c_cflag |= CRTSCTS;
  // Both zero: a read returns at once with what is there, even if that is nothing.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd_.get(), TCSANOW, &t) != 0)
    Fail(AddsError::Kind::FileError, "No se puede configurar el puerto serie");
  // A pseudo-terminal has no modem lines: DTR is then simply not there.
  int dtr = TIOCM_DTR;
  (void)::ioctl(fd_.get(), dtr_ ? TIOCMBIS : TIOCMBIC, &dtr);
}

void SerialPort::SetCommPort(int port) {
  if (fd_) Fail(AddsError::Kind::InvalidArgument, "El puerto ya está abierto");
  if (port < 1) Fail(AddsError::Kind::InvalidArgument, "Número de puerto no válido");
  port_ = port;
}

void SerialPort::SetSettings(const std::string& settings) {
  // Parsed before it is stored, so a refused text leaves the previous settings in place.
  Parse(settings);
  settings_ = settings;
  Apply();
}

void SerialPort::SetDTREnable(bool enable) {
  dtr_ = enable;
  Apply();
}

void SerialPort::SetHandshaking(int mode) {
  if (mode < 0 || mode > 3) Fail(AddsError::Kind::InvalidArgument, "Control de flujo no válido");
  handshaking_ = mode;
  Apply();
}

void SerialPort::SetInBufferSize(int size) {
  if (size < 1) Fail(AddsError::Kind::InvalidArgument, "Tamaño de búfer no válido");
  inSize_ = size;
}

void SerialPort::SetOutBufferSize(int size) {
  if (size < 1) Fail(AddsError::Kind::InvalidArgument, "Tamaño de búfer no válido");
  outSize_ = size;
}

void SerialPort::Flush() {
  while (fd_ && !pending_.empty()) {
    ssize_t n = ::write(fd_.get(), pending_.data(), pending_.size());
    if (n > 0) {
      // A write may take only part: of 100 queued bytes 60 may go, and the loop then offers the
      // other 40.
      pending_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the device takes no more now (or is gone): keep the rest queued
    }
  }
}

long SerialPort::InBufferCount() {
  RequireOpen("InBufferCount");
  // Polling for input also pushes output along, so a wait for a reply keeps sending the rest of
  // the question.
  Flush();
  int n = 0;
  if (::ioctl(fd_.get(), FIONREAD, &n) != 0 || n < 0) return 0;
  return n;
}

std::string SerialPort::Input() {
  RequireOpen("Input");
  Flush();
  std::string got;
  char buf[4096];
  for (;;) {
    // Reads until nothing is left: a backlog of 5000 bytes takes one read of 4096, one of 904 and
    // one that finds nothing.
    ssize_t n = ::read(fd_.get(), buf, sizeof buf);
    if (n > 0) {
      got.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // nothing more waiting, or the line is gone (EIO on a pty whose other side closed)
    }
  }
  return got;
}

void SerialPort::Output(const std::string& text) {
  RequireOpen("Output");
  // Appended behind text still queued, so the order of calls is the order on the line.
  pending_ += text;
  Flush();
}

long SerialPort::OutBufferCount() {
  RequireOpen("OutBufferCount");
  Flush();
  int queued = 0;
  if (::ioctl(fd_.get(), TIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
  // Counts both places where text can wait: 40 bytes still queued here and 60 in the driver give
  // 100. SERIAL_Send waits for this to reach 0.
  return static_cast<long>(pending_.size()) + queued;
}
