// The company-report window: listing, starting, embedding, waiting, closing.
#include "apps/reports_admin/wn_diskette_cia.h"

#include <signal.h>
#include <sys/wait.h>

#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "apps/reports_admin/program_focus.h"
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_action.h"
#include "ui_helpers/base/window_placement.h"
#include "ui_helpers/process/process.h"
#include "ui_helpers/x11/x11_windows.h"

using ui::Q;
using ui::S;

namespace {

// Enables the start button again however the start ends: a failure's box
// finds it enabled.
struct EnabledAgain {
  QWidget* button;
  ~EnabledAgain() { button->setEnabled(true); }
};

// Takes a program off the running ones however its wait ends.
template <class List>
struct StillRunningOf {
  List& list;
  pid_t pid;
  ~StillRunningOf() {
    std::erase_if(list, [this](const auto& r) { return r.pid == pid; });
  }
};

// How long a started program's window stays hidden before it is taken in
// hidden.
constexpr pump::Millis kHiddenWindowMs = 500;

// The started process's own main window with that title, shown or not; a
// window of another process with the same title is never taken, nor one of
// the program's boxes, which carry its name too and go once answered, nor
// its toolkit's client leader, titled like it but never shown, which has no
// class (it may be met before it names itself the leader).  A program may
// show its window and hide it at once, so that it is found and taken in
// while it starts, before it shows its window again or any box (which then
// opens over the company window from the first moment); a window manager
// lists only the windows it looks after, so the desktop's own windows are
// looked at too.
x11::Window WindowOfProcess(const std::string& title, pid_t pid) {
  std::vector<x11::Window> candidates = x11::TopLevels();
  for (x11::Window w : x11::Children(x11::Root())) candidates.push_back(w);
  for (x11::Window w : candidates)
    if (win1252::EqualsNoCase(x11::Title(w), title) && x11::OwnerPid(w) == pid && !x11::TransientFor(w) &&
        !x11::ClassName(w).empty() && !x11::OverrideRedirect(w))
      return w;
  return 0;
}

}  // namespace

wnDisketteCia::wnDisketteCia(QWidget* parent, std::string listFileName)
    : QDialog(parent), listFile_(std::move(listFileName)) {
  setObjectName("wnDisketteCia");
  setWindowTitle(Q(W("Reporte para Compañias")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  auto* layout = new QGridLayout(this);
  lista_ = new QListWidget(this);
  lista_->setObjectName("ListaCompanias");
  lista_->setMaximumHeight(110);
  iniciar_ = new QPushButton(Q("&Iniciar"), this);
  iniciar_->setObjectName("cmdIniciar");
  auto* salir = new QPushButton(Q("&Cerrar"), this);
  salir->setObjectName("cmdSalir");
  for (QPushButton* b : {iniciar_, salir}) b->setAutoDefault(false);
  picForm_ = new QFrame(this);
  picForm_->setObjectName("PicForm");
  picForm_->setFrameShape(QFrame::StyledPanel);
  picForm_->setMinimumSize(760, 480);
  layout->addWidget(lista_, 0, 0, 2, 1);
  layout->addWidget(iniciar_, 0, 1);
  layout->addWidget(salir, 1, 1, Qt::AlignTop);
  layout->addWidget(picForm_, 2, 0, 1, 2);
  connect(iniciar_, &QPushButton::clicked, this, &wnDisketteCia::cmdIniciar_Click);
  connect(lista_, &QListWidget::itemDoubleClicked, this, &wnDisketteCia::cmdIniciar_Click);
  connect(salir, &QPushButton::clicked, this, &wnDisketteCia::cmdSalir_Click);
  setFixedSize(sizeHint());
  ui::CentreOverOwner(this, parent);  // and whole on the screen
}

std::string wnDisketteCia::PicFormTag() const { return S(picForm_->property("Tag").toString()); }

bool wnDisketteCia::Load() {
  Adds::Form_RemoveMenu(this, 6);
  lista_->clear();
  folder_ = ModOstrevo::BaseFolder + "Cias\\";
  programs_ = pellamar::ListCompanyPrograms(folder_);
  for (const auto& p : programs_) lista_->addItem(Q(p.name));
  if (programs_.empty()) {
    ui::MessageBox(this,
                   W("No se encuentran interfaces de Compañias y/o no se generó el resumen de reportes "
                     "correctamente.\r\nPor favor intentelo nuevamente y si el inconveniente se repite "
                     "contactese con Soporte Técnico."),
                   ui::MsgButtons::Ok, ui::MsgIcon::Information);
    return false;
  }
  return true;
}

void wnDisketteCia::cmdIniciar_Click() {
  ui::RunWindowAction(this, "Iniciar programa de la empresa", [this] {
    const int row = lista_->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= programs_.size()) return;
    const pellamar::CompanyProgram program = programs_[static_cast<size_t>(row)];
    // Started from the folder it was listed from, where the list file lies.
    const std::string& native = program.native;
    const pid_t pid = native.empty() ? -1 : ui::Spawn(native, {native, listFile_});
    if (pid <= 0) {
      ui::MessageBox(this, W("No se pudo iniciar el programa ") + program.name + ".", ui::MsgButtons::Ok,
                     ui::MsgIcon::Warning);
      return;
    }
    // Disabled from the start, as the look-up below serves the window.
    iniciar_->setEnabled(false);
    const EnabledAgain enabledAgain{iniciar_};
    running_.push_back({pid, 0});
    const StillRunningOf<decltype(running_)> stillRunning{running_, pid};
    pump::ProcessEvents();
    x11::Window w = 0;
    if (x11::Available()) {
      const pump::Millis until = pump::Now() + windowLookupMs;
      x11::Window hidden = 0;
      pump::Millis hiddenSince = 0;
      while (pump::Now() < until) {
        const x11::Window found = WindowOfProcess(program.name, pid);
        // A window its program shows, or a window manager looks after, is
        // taken at once.  One its program keeps hidden is taken once it has
        // stayed hidden a while, as while the program pauses at its start;
        // one it is about to show is left to be taken shown, as a window
        // manager would take it on its way to the desktop while it is being
        // taken in.
        if (found && (x11::Mapped(found) || x11::Managed(found))) {
          w = found;
          break;
        }
        if (found != hidden) {
          hidden = found;
          hiddenSince = pump::Now();
        } else if (found && pump::Now() - hiddenSince >= kHiddenWindowMs) {
          w = found;
          break;
        }
        pump::ProcessEvents();
        // Ended, or ended and collected by "&Cerrar".
        if (::waitpid(pid, nullptr, WNOHANG) != 0) break;
        pump::Sleep(50);
      }
    }
    for (Running& r : running_)
      if (r.pid == pid) r.window = w;
    std::unique_ptr<ProgramFocus> keys;
    if (w) {
      std::string handle = std::to_string(w);
      if (Adds::Shared().App_EmbedOtherApp(handle, picForm_)) {
        picForm_->setProperty("Tag", Q(program.name));
        shownWindow_ = w;
        // The started program has the keys, as it would on the desktop.
        keys = std::make_unique<ProgramFocus>(this, pid, w);
        keys->Check();
      }
    }
    WaitFor(pid, w, keys.get());
    if (shownWindow_ == w && w) {
      Adds::Shared().App_EmbedOtherApp();  // the container goes with the window
      shownWindow_ = 0;
    }
    picForm_->setProperty("Tag", QString());
  });
}

void wnDisketteCia::WaitFor(pid_t pid, unsigned window, ProgramFocus* keys) {
  bool reaped = false;
  auto done = [&] {
    if (!reaped && ::waitpid(pid, nullptr, WNOHANG) != 0) reaped = true;
    if (reaped) return true;
    return window != 0 && !x11::Exists(window);
  };
  if (!done()) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (done()) {
        loop.quit();
        return;
      }
      // Only the program shown in PicForm has the keys.
      if (keys && shownWindow_ == window) keys->Check();
    });
    poll.start();
    loop.exec();
  }
  if (!reaped) ui::ReapLater(pid);
}

void wnDisketteCia::cmdSalir_Click() {
  // No program started from here outlives the window, whatever box of its
  // own it has open (which holds the close request back): each is asked to
  // close, and ended when it has not done so after a while.
  const std::vector<Running> running = running_;
  for (const Running& r : running)
    if (r.window) x11::PostClose(r.window);
  for (const Running& r : running) ui::EndProgram(r.pid, endGraceMs);
  QDialog::reject();
}
