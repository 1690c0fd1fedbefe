#pragma once
// Test doubles for the serial members: a scripted control on a pure test clock, and a pseudo-terminal
// pair whose far side a test thread drives as the modem or terminal.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "comms/serial/serial_control.h"
#include "core/base/adds_error.h"
#include "core/base/event_pump.h"
#include "test_support/clocks.h"

namespace serial_test {

// A control whose line is a script on the test clock: texts arrive at
// given times, and a responder may answer what is written.
class ScriptedControl : public SerialControl {
 public:
  explicit ScriptedControl(std::string type = "Scripted") : type_(std::move(type)) {}

  std::string TypeName() const override { return type_; }
  bool PortOpen() const override { return open_; }
  void SetPortOpen(bool open) override {
    if (failOpen && open) throw AddsError(AddsError::Kind::FileError, "no port");
    if (failClose && !open && open_) throw AddsError(AddsError::Kind::FileError, "close failed");
    open_ = open;
    ++openChanges;
  }
  void SetCommPort(int port) override { commPort = port; }
  void SetSettings(const std::string& s) override { settings = s; }
  void SetDTREnable(bool e) override { dtr = e; }
  void SetHandshaking(int m) override { handshaking = m; }
  void SetInBufferSize(int n) override { inSize = n; }
  void SetOutBufferSize(int n) override { outSize = n; }
  int OutBufferSize() const override { return outSize; }

  long InBufferCount() override {
    ++countReads;
    if (failCount) throw AddsError(AddsError::Kind::FileError, "count failed");
    Arrive();
    return static_cast<long>(waiting_.size());
  }
  std::string Input() override {
    ++inputReads;
    if (type_ == "XMComm") return {};  // this kind hands its text out through InputData only
    return Take();
  }
  std::string InputData() override {
    if (type_ != "XMComm") return {};
    return Take();
  }
  void Output(const std::string& text) override {
    if (!open_) throw AddsError(AddsError::Kind::InvalidArgument, "closed");
    written += text;
    writes.push_back(text);
    if (responder) responder(text);
  }
  long OutBufferCount() override { return stuckOutput ? 100 : 0; }

  // Schedules a text to arrive `afterMs` from now.
  void ArriveIn(pump::Millis afterMs, std::string text) {
    script_.push_back({pump::Now() + afterMs, std::move(text)});
  }

  std::function<void(const std::string&)> responder;
  std::string written;
  std::vector<std::string> writes;
  std::string settings;
  int commPort = 0, handshaking = -1, inSize = 0, outSize = 0, openChanges = 0;
  bool dtr = false, failOpen = false, failClose = false, failCount = false, stuckOutput = false;
  int countReads = 0, inputReads = 0;

 private:
  struct Item {
    pump::Millis at;
    std::string text;
  };
  void Arrive() {
    pump::Millis now = pump::Now();
    while (!script_.empty() && script_.front().at <= now) {
      waiting_ += script_.front().text;
      script_.pop_front();
    }
  }
  std::string Take() {
    Arrive();
    std::string out;
    out.swap(waiting_);
    return out;
  }
  std::string type_;
  bool open_ = false;
  std::deque<Item> script_;
  std::string waiting_;
};

// Gives the control a far side that answers each expected write, in order,
// with its reply `delayMs` later; a write out of the script gets no answer.
struct Step {
  std::string expect;
  std::string reply;
};
inline void Converse(ScriptedControl& ctl, std::vector<Step> steps, pump::Millis delayMs = 50) {
  auto left = std::make_shared<std::deque<Step>>(steps.begin(), steps.end());
  ctl.responder = [&ctl, left, delayMs](const std::string& w) {
    if (!left->empty() && left->front().expect == w) {
      if (!left->front().reply.empty()) ctl.ArriveIn(delayMs, left->front().reply);
      left->pop_front();
    }
  };
}

// A pseudo-terminal pair: the code under test opens the slave as port 7
// (through OSTREVO_COMM_PORTS); the test plays the far side on the master.
class PtyLine {
 public:
  static constexpr int kPort = 7;

  PtyLine() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    slavePath_ = ::ptsname(master_);
    // Hold the slave open so that the master never sees the line hang up
    // while the code under test closes and reopens its port.
    keeper_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::setenv("OSTREVO_COMM_PORTS", ("7=" + slavePath_).c_str(), 1);
  }
  ~PtyLine() {
    Join();
    ::unsetenv("OSTREVO_COMM_PORTS");
    if (keeper_ >= 0) ::close(keeper_);
    ::close(master_);
  }
  const std::string& SlavePath() const { return slavePath_; }

  // Runs the far side's script on its own thread.
  void Play(std::function<void(PtyLine&)> script) {
    peer_ = std::thread([this, script = std::move(script)] {
      try {
        script(*this);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(mu_);
        error_ = e.what();
      }
    });
  }
  void Join() {
    if (peer_.joinable()) peer_.join();
  }
  std::string Error() {
    std::lock_guard<std::mutex> lock(mu_);
    return error_;
  }

  // Far side: waits (real time) until the line has brought `text`; gives
  // everything read up to and including it, or throws when it did not come.
  std::string Expect(const std::string& text, int timeoutMs = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      size_t at = buffer_.find(text);
      if (at != std::string::npos) {
        std::string got = buffer_.substr(0, at + text.size());
        buffer_.erase(0, at + text.size());
        return got;
      }
      if (std::chrono::steady_clock::now() > end)
        throw std::runtime_error("expected " + Escaped(text) + ", got " + Escaped(buffer_));
      Fill(20);
    }
  }
  // Far side: everything that arrives within `ms` (real time).
  std::string Drain(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) Fill(10);
    std::string got;
    got.swap(buffer_);
    return got;
  }
  void Send(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(master_, text.data() + done, text.size() - done);
      if (n > 0)
        done += static_cast<size_t>(n);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> lock(mu_);
    sent_ += text;
  }
  // Everything the far side has read so far (kept for the test's checks).
  std::string Log() {
    std::lock_guard<std::mutex> lock(mu_);
    return log_;
  }

  static std::string Escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
      if (c < 32 || c >= 127) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "<%02X>", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }

 private:
  void Fill(int ms) {
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, ms);
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      buffer_.append(buf, static_cast<size_t>(n));
      std::lock_guard<std::mutex> lock(mu_);
      log_.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EIO) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }

  int master_ = -1;
  int keeper_ = -1;
  std::string slavePath_;
  std::thread peer_;
  std::mutex mu_;
  std::string error_, buffer_, log_, sent_;
};

}  // namespace serial_test
