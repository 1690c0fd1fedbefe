#pragma once
// HttpServerCtl: the properties of an HTTP-server control that a program
// answering HTTP requests sets up.  Serving is the control's business; the
// set-up only hands these values over.  A setter may throw to refuse a
// value, and the set-up passes that to its caller.
#include <string>

class HttpServerCtl {
 public:
  virtual ~HttpServerCtl() = default;
  virtual void SetVirtualPath(const std::string& path) = 0;
  virtual void SetCGIDirectory(const std::string& path) = 0;
  virtual void SetServerSoftware(const std::string& name) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetCGIEnable(bool enable) = 0;
  virtual void SetMaxConnections(long long count) = 0;
  virtual void SetTrapFileEnable(bool enable) = 0;
  virtual void SetConnectionTimeout(long long minutes) = 0;
};

// A control that only keeps the values, for programs that read them back
// and for tests.
class HttpServerSettings : public HttpServerCtl {
 public:
  std::string VirtualPath;
  std::string CGIDirectory;
  std::string ServerSoftware;
  bool Visible = true;
  bool CGIEnable = false;
  long long MaxConnections = 0;
  bool TrapFileEnable = false;
  long long ConnectionTimeout = 0;

  void SetVirtualPath(const std::string& path) override { VirtualPath = path; }
  void SetCGIDirectory(const std::string& path) override { CGIDirectory = path; }
  void SetServerSoftware(const std::string& name) override { ServerSoftware = name; }
  void SetVisible(bool visible) override { Visible = visible; }
  void SetCGIEnable(bool enable) override { CGIEnable = enable; }
  void SetMaxConnections(long long count) override { MaxConnections = count; }
  void SetTrapFileEnable(bool enable) override { TrapFileEnable = enable; }
  void SetConnectionTimeout(long long minutes) override { ConnectionTimeout = minutes; }
};
