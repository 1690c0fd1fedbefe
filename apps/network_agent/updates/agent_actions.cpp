// The action button: the common start and end, and the update action.
#include "apps/network_agent/updates/agent_actions.h"

#include <QComboBox>
#include <QLabel>

#include "apps/network_agent/shell_folders/shell_folders.h"
#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/long_step.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_action.h"
#include "ui_helpers/process/process.h"

namespace {

std::string T(const char* utf8) { return win1252::FromUtf8(utf8); }

const std::string kSeparator(43, '_');

// The label of an update whose file list did not come: from which server,
// and what came instead, as the window's wait named it.
std::string FailedUpdateLabel(const std::string& server, const std::string& failure) {
  if (failure == updates::NoAnswerText())
    return T("Actualización fallida: sin respuesta del servidor de actualizaciones ") + server + ".";
  return T("Actualización fallida: servidor de actualizaciones ") + server + ": " + failure;
}

}  // namespace

AgentActions::AgentActions(AgentContext& context, UpdateClient& client, SpecialFolders* folders)
    : ctx_(context), client_(client), folders_(folders) {}

std::vector<std::string> AgentActions::ActionRows() {
  return {T("Actualizar sistema por Internet"),
          kSeparator,
          T("Guardar configuración por Internet"),
          T("Guardar histórico de casos por Internet"),
          kSeparator,
          T("Recuperar configuración por Internet"),
          T("Recuperar histórico de casos por Internet"),
          kSeparator,
          T("Crear accesos directos"),
          kSeparator};
}

bool AgentActions::Automatic() const {
  return ctx_.actualizacion_automatica && ctx_.actualizacion_automatica();
}

void AgentActions::Label(const std::string& text) { agentui::SetCaption(ctx_.LabelAvance, text); }

void AgentActions::cmdAccion_Click() {
  // Off for the whole action, not only during each transfer: the waits
  // let clicks through, and a second action would share the transfer
  // flags of the first.
  const agentui::ButtonOff off(ctx_.cmdAccion);
  // Nor may the window, the tray menu or a close start another step under it;
  // the action's own questions are answered.
  const ui::LongStep step;
  if (ctx_.StopTimers) ctx_.StopTimers();
  const std::string empresa = updates::ReadQuorvinIni(ctx_.SuiteFolder, "Registracion", "Empresa", "");
  const std::string pcname = AddsNet::NET_CurrentMachineName();
  const std::string action = ctx_.Accion_Combo && ctx_.Accion_Combo->currentIndex() >= 0
                                 ? ui::S(ctx_.Accion_Combo->currentText())
                                 : "";

  // A step that fails ends the action, never the agent's timers: the
  // common end runs whatever happened.  The failure is logged, not shown:
  // the action also runs unattended.
  ui::BestEffort(action, [&] {
    if (action == T("Actualizar sistema por Internet"))
      Update(empresa, pcname);
    else if (action == T("Guardar configuración por Internet"))
      Backup(empresa, pcname);
    else if (action == T("Recuperar configuración por Internet"))
      Restore(empresa, pcname);
    else if (action == "Crear accesos directos")
      Shortcuts();
  });

  if (ctx_.StartTimers) ctx_.StartTimers();
}

void AgentActions::Update(const std::string& empresa, const std::string& pcname) {
  const bool automatic = Automatic();
  // Cleared at the end however the update ends, or every later action
  // would stay silent.
  struct ClearAutomatic {
    AgentContext& ctx;
    ~ClearAutomatic() {
      if (ctx.set_actualizacion_automatica) ctx.set_actualizacion_automatica(false);
    }
  } clearAutomatic{ctx_};
  if (!automatic)
    ui::MessageBox(
        ctx_.window,
        T("Por favor cierre todos los módulos de Ostrevo que tenga en uso incluyendo los que esten "
          "abiertos en otros ordenadores si tiene una versión para red, excepto esta copia de Quorvin "
          "(si esta operando como Servidor deje también abierto OstrevoExchange).") +
            "\r\n" +
            T("Al finalizar el proceso de actualización se le informará para que retome su operación "
              "normal."),
        ui::MsgButtons::Ok, ui::MsgIcon::Information);
  Label("...");

  std::string group = "Ostrevo";
  if (!automatic) {
    const std::string prompt = T("Ingrese el nombre clave del módulo que desea actualizar/instalar") +
                               "\r\n" + T("(en blanco para el módulo general):");
    const std::optional<std::string> answer =
        ctx_.InputBox ? ctx_.InputBox("", prompt, "") : ui::InputBox(ctx_.window, prompt, "", "");
    if (answer && !answer->empty()) group = *answer;
  }

  std::vector<std::string> names, failed;
  std::string failure;
  // The list may be long in coming (a server that does not answer): the
  // window says for whom it waits.
  const std::string server = ctx_.RemoteServerReg ? ctx_.RemoteServerReg() : "";
  Label(T("Esperando la lista de ficheros del servidor de actualizaciones ") + server + "...");
  if (!client_.UpdateListFiles(empresa, pcname, group, names, failure)) {
    // Without a list nothing was updated: no end is reported, the time of
    // the last update stays as it was (so the unattended update tries
    // again at the next start) and the replacing program is not started.
    updates::AgentLog(ctx_.SuiteFolder, "Actualizar sistema por Internet",
                      T("No pudo obtenerse la lista de ficheros del grupo ") + group +
                          " del servidor de actualizaciones " + server + ": " + failure);
    Label(FailedUpdateLabel(server, failure));
    if (!automatic)
      ui::MessageBox(
          ctx_.window,
          T("No pudo obtenerse la lista de ficheros a actualizar del servidor de actualizaciones ") + server +
              ":\r\n" + failure + "\r\n\r\n" +
              T("No se ha actualizado ningún fichero. Compruebe la conexión a Internet y reintente "
                "la operación de actualización."),
          ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    return;
  }
  // This installation's Quorvin.ini is found once for all the files.
  const UpdateClient::UpdateRun run(client_);
  for (const auto& name : names) {
    Label("Chequeando " + name);
    if (!client_.UpdateIfIsPossible(empresa, pcname, group, name, false)) failed.push_back(name);
  }
  Label(T("Actualización finalizada!"));

  // Recorded whatever the outcome, so the unattended update runs at most
  // once in 10 days.
  updates::WriteQuorvinIni(ctx_.SuiteFolder, "Actualizacion", "Ultima vez",
                           AddsDateTime::Var_DateToString(DateTime::Now()));

  if (!Adds::Shared().Win_InDevelopment()) StartFileReplacer(automatic);

  if (!failed.empty() && !automatic) {
    std::string text = "No pudieron actualizarse los siguientes ficheros:\r\n\r\n";
    for (const auto& f : failed) text += f + "\r\n";
    text +=
        "\r\n" +
        T("Puede deberse a problemas en Internet, o que alguna de estas aplicaciones se encuentra abierta en "
          "esta PC o en otras. Le recomendamos que lo chequee con el administrador de tareas "
          "(Control+Shift+Escape) y reintente la operación de actualización.");
    ui::MessageBox(ctx_.window, text, ui::MsgButtons::Ok, ui::MsgIcon::Critical);
  }
  if (!automatic)
    ui::MessageBox(ctx_.window,
                   T("El proceso de actualización/instalación ha finalizado.") + "\r\n" +
                       T("Ya puede volver a abrir las aplicaciones de Ostrevo que tenia en uso, gracias."),
                   ui::MsgButtons::Ok, ui::MsgIcon::Information);
}

void AgentActions::StartFileReplacer(bool automatic) {
  // The update has already replaced each file whole in its place; what is
  // left is the installation's own replacing program, when there is one.
  // One that lies here without run bits stays so, and is not started.
  std::string refusal;
  const std::string program =
      updates::ProgramToStart(client_.SuiteFile("Vordane.exe"), "Vordane.exe", refusal);
  if (program.empty() || !updates::IsTrustedProgram(ctx_.SuiteFolder, program, "Vordane.exe", refusal)) {
    if (refusal.empty()) return;  // none here
    if (automatic)
      updates::AgentLog(ctx_.SuiteFolder, "Actualizar sistema por Internet", refusal);
    else
      ui::MessageBox(ctx_.window, refusal, ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    return;
  }
  ui::SpawnOptions opt;
  opt.workDir = ospath::Native(ctx_.SuiteFolder);
  const pid_t pid = ui::Spawn(program, {ospath::FromNative(program)}, opt);
  if (pid > 0) ui::ReapLater(pid);
}
