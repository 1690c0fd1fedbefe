/*
 * Connects the main window's action hooks to the update client and the agent's actions.
 * LinkUpdates fills the hooks with lambdas that hold a pointer to one UpdatesLink, a child object
 * of the window. That object gathers the window's controls and callbacks into a context, from
 * which the client and the actions are built together at the first hook called.
 */
#include "apps/network_agent/agent/updates_link.h"

#include <QObject>
#include <QPushButton>
#include <memory>

#include "apps/network_agent/agent/wn_principal.h"
#include "apps/network_agent/updates/agent_actions.h"
#include "apps/network_agent/updates/update_client.h"

namespace {

// The context, the client and the actions, owned by the window.
class UpdatesLink : public QObject {
 public:
  // As a child, this object is deleted by the window's base destructor, after wnPrincipal's own
  // members are gone; teardown of the client or the actions must not call back into w.
  explicit UpdatesLink(wnPrincipal& w) : QObject(&w) {
    ctx_.window = &w;
    ctx_.Accion_Combo = w.Accion_Combo;
    ctx_.cmdAccion = w.cmdAccion;
    ctx_.LabelAvance = w.LabelAvance;
    ctx_.LabelStatus = w.LabelStatus;
    ctx_.SocketXCli = &w.SocketXCli;
    ctx_.SuiteFolder = w.ProgramFolder();
    ctx_.RemoteServerReg = [&w] { return w.RemoteServerReg; };
    ctx_.actualizacion_automatica = [&w] { return w.actualizacion_automatica(); };
    ctx_.set_actualizacion_automatica = [&w](bool v) { w.actualizacion_automatica(v); };
    ctx_.IsServerPC = [&w] { return w.IsServerPC(); };
    ctx_.StopTimers = [&w] { w.StopTimers(); };
    ctx_.StartTimers = [&w] { w.StartTimers(); };
    // The service is looked up at each call, so one replaced later is used; an unset one gives
    // nullopt, as if there were no answer.
    ctx_.InputBox = [&w](const std::string& title, const std::string& prompt, const std::string& proposed) {
      return w.services().InputBox ? w.services().InputBox(title, prompt, proposed) : std::nullopt;
    };
  }

  // Made by the start-up's "create the file-download control", or at
  // first use.
  UpdateClient& Client() {
    if (!client_) {
      client_ = std::make_unique<UpdateClient>(ctx_);
      actions_ = std::make_unique<AgentActions>(ctx_, *client_);
    }
    return *client_;
  }
  AgentActions& Actions() {
    // Called for its effect: it makes actions_ too, so the pointer below is never null.
    Client();
    return *actions_;
  }

 private:
  AgentContext ctx_;
  // Declared between the context and the actions because members are destroyed in reverse: the
  // actions go before the client they refer to.
  std::unique_ptr<UpdateClient> client_;
  std::unique_ptr<AgentActions> actions_;
};

}  // namespace

void LinkUpdates(wnPrincipal& window) {
  auto* wiring = new UpdatesLink(window);
  wnPrincipal::ActionsLink& link = window.actions();
  link.CreateFileTransfer = [wiring] { wiring->Client(); };
  link.cmdAccion_Click = [wiring] { wiring->Actions().cmdAccion_Click(); };
  link.UpdateIfIsPossible = [wiring](const std::string& Empresa, const std::string& PCName,
                                     const std::string& Group, const std::string& FileName,
                                     bool ForceDownload) {
    return wiring->Client().UpdateIfIsPossible(Empresa, PCName, Group, FileName, ForceDownload);
  };
  link.LastFailure = [wiring] { return wiring->Client().LastFailure(); };
}
