/*
 * Sets up a scratch suite folder and a local server for each update test, and wires an
 * AgentContext to real Qt widgets and to values the test holds. A test fills setup_, usually with
 * files from Offer, and calls Serve, which turns the whole of it into server.json for the server
 * script to read. Changes to setup_ have no effect on that file until Serve runs again. Afterwards
 * the test can look at the suite folder, the request log, the widgets and the recorded timer
 * calls.
 */
#pragma once
// The update tests' stand-in server (fixtures/update_server.py on
// 127.0.0.1), a scratch suite folder and the main window's controls the
// client drives.
#include <sys/stat.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>

#include "apps/network_agent/updates/agent_context.h"
#include "apps/network_agent/updates/update_client.h"
#include "core/files/os_path.h"
#include "test_support/clocks.h"
#include "test_support/net_peer.h"
#include "test_support/temp_dir.h"

struct ServedFile {
  std::string path;
  std::string mode = "ok";
};

// What the server answers; written as its configuration before each use.
struct ServerSetup {
  std::map<std::string, std::string> lists;      // group -> file-list body
  std::map<std::string, std::string> listModes;  // group -> mode of its answer
  std::map<std::string, ServedFile> files;       // name -> its copy
  std::map<std::string, ServedFile> statics;     // url path -> file
  std::optional<ServedFile> config;              // the saved archive
  std::string upload = "R:OK";
  std::string uploadMode = "ok";
  std::string uploaded;  // where the upload is kept
};

inline std::string JsonText(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x80) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);  // one byte, as the server reads it back
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r + "\"";
}

inline std::string JsonFile(const ServedFile& f) {
  return "{\"path\":" + JsonText(f.path) + ",\"mode\":" + JsonText(f.mode) + "}";
}

inline std::string JsonTexts(const std::map<std::string, std::string>& m) {
  std::string r = "{";
  // r holds just "{" before the first pair, so size() > 1 puts a comma before every pair but the
  // first; an empty map gives "{}".
  for (const auto& [k, v] : m) r += (r.size() > 1 ? "," : "") + JsonText(k) + ":" + JsonText(v);
  return r + "}";
}

inline std::string JsonFiles(const std::map<std::string, ServedFile>& m) {
  std::string r = "{";
  for (const auto& [k, v] : m) r += (r.size() > 1 ? "," : "") + JsonText(k) + ":" + JsonFile(v);
  return r + "}";
}

class UpdateTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    suite_ = Path("Suite");
    std::filesystem::create_directories(suite_ + "/Instalables");
    setup_.uploaded = Path("uploaded.zip");
    // server.json must exist before the server is started with its path.
    Serve();
    peer_ =
        std::make_unique<Peer>(std::vector<std::string>{std::string(OSTREVO_FIXTURES) + "/update_server.py",
                                                        Path("server.json"), Path("requests.log")},
                               false);
    ctx_.window = &window_;
    ctx_.Accion_Combo = &combo_;
    ctx_.cmdAccion = &button_;
    ctx_.LabelAvance = &avance_;
    ctx_.LabelStatus = &status_;
    ctx_.SocketXCli = &socket_;
    ctx_.SuiteFolder = ospath::SuiteForm(suite_);
    // Reads server_ at each call, so it may be set after this line, and a test can point the
    // client elsewhere later.
    ctx_.RemoteServerReg = [this] { return server_; };
    server_ = "127.0.0.1:" + std::to_string(peer_->port());
    ctx_.actualizacion_automatica = [this] { return automatic_; };
    ctx_.set_actualizacion_automatica = [this](bool v) { automatic_ = v; };
    ctx_.IsServerPC = [this] { return serverPC_; };
    ctx_.StopTimers = [this] { timers_ += "stop;"; };
    ctx_.StartTimers = [this] { timers_ += "start;"; };
  }

  // Writes the server's configuration from setup_.
  void Serve() {
    std::string j = "{\"lists\":" + JsonTexts(setup_.lists) + ",\"listmodes\":" + JsonTexts(setup_.listModes);
    j += ",\"files\":" + JsonFiles(setup_.files) + ",\"static\":" + JsonFiles(setup_.statics);
    // With no archive set, the key is left out altogether rather than sent empty.
    if (setup_.config) j += ",\"config\":" + JsonFile(*setup_.config);
    j += ",\"upload\":" + JsonText(setup_.upload) + ",\"uploadmode\":" + JsonText(setup_.uploadMode);
    j += ",\"uploaded\":" + JsonText(setup_.uploaded) + "}";
    WriteBytes(Path("server.json"), j);
  }

  // A file the server hands out, with its bytes.
  ServedFile Offer(const std::string& id, const std::string& bytes, const std::string& mode = "ok") {
    // The id names the file on disk: a second Offer with the same id overwrites the bytes of the
    // first.
    const std::string p = Path("served-" + id);
    WriteBytes(p, bytes);
    return {p, mode};
  }

  // The requests the server has seen, path and query, in order.
  std::vector<std::string> Requests() {
    std::vector<std::string> out;
    std::istringstream in(ReadBytes(Path("requests.log")));
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
  }

  std::string SuiteNative(const std::string& rel) const { return suite_ + "/" + rel; }
  // The same file in the suite's own spelling, joined with a backslash; it needs SuiteFolder,
  // which SetUp fills.
  std::string SuiteText(const std::string& rel) const { return ctx_.SuiteFolder + "\\" + rel; }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(SuiteNative(rel)); }

  FastClock clock_{5};
  std::string suite_;
  ServerSetup setup_;
  std::unique_ptr<Peer> peer_;
  std::string server_;
  // Must stay declared before its child widgets: members are destroyed in reverse order, so the
  // children detach first. Otherwise window_ would delete children that are members, not heap
  // objects.
  QWidget window_;
  QComboBox combo_{&window_};
  QPushButton button_{&window_};
  QLabel avance_{&window_};
  QLabel status_{&window_};
  SocketXCtl socket_;
  AgentContext ctx_;
  bool automatic_ = false;
  bool serverPC_ = true;
  // Timer calls in the order they came, such as "stop;start;".
  std::string timers_;
};
