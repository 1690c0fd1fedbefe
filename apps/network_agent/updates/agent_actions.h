#pragma once
// AgentActions: what the action button of the agent's main window does
// with the selected row of the action list: update the suite from the
// update server (also unattended, every 10 days), back the configuration up
// to it and restore it, and make the suite's shortcuts.  Every action stops
// the monitor's and the delay board's timers and starts them again at its
// end (the window starts the board's only on a server PC).
#include <string>
#include <vector>

#include "apps/network_agent/updates/agent_context.h"
#include "apps/network_agent/updates/update_client.h"

class SpecialFolders;

class AgentActions {
 public:
  // `folders`: the object that makes the shortcuts; none is the shared one.
  AgentActions(AgentContext& context, UpdateClient& client, SpecialFolders* folders = nullptr);

  // The click of cmdAccion; start-up calls it for the automatic update.
  void cmdAccion_Click();

  // The rows of the action list, in order, separators included.
  static std::vector<std::string> ActionRows();

 private:
  void Update(const std::string& empresa, const std::string& pcname);
  void Backup(const std::string& empresa, const std::string& pcname);
  void Restore(const std::string& empresa, const std::string& pcname);
  void Shortcuts();
  // Our stand-in for the file-replacing program started after an update.
  void StartFileReplacer(bool automatic);
  bool Automatic() const;
  void Label(const std::string& text);

  AgentContext& ctx_;
  UpdateClient& client_;
  SpecialFolders* folders_;
};
