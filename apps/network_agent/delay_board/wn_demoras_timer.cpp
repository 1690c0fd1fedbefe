// The delay board's timer: the home position, the due check with the pin
// and the sound, and the save of the delays.
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <charconv>
#include <cmath>

#include "apps/network_agent/delay_board/logic/delays_file.h"
#include "apps/network_agent/delay_board/pin_head.h"
#include "apps/network_agent/delay_board/wn_demoras.h"
#include "core/adds_core.h"
#include "core/base/text_tools.h"
#include "ui_helpers/base/window_action.h"

QPoint wnDemoras::HomePosition() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
  const QSize outer = frameGeometry().size();
  const double left = area.x() + area.width() / 4.0 - outer.width() / 2.0;
  const double top = area.y() + area.height() / 4.0 - outer.height() / 2.0;
  return QPoint(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)));
}

void wnDemoras::MoveToHomePosition() {
  homeAt_ = HomePosition();
  move(homeAt_);
}

bool wnDemoras::SetQueryEvery(const std::string& minutes) {
  const std::string_view text = tools::TrimBlanksView(minutes);
  if (text.empty()) return false;
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) return false;
  QueryEvery = value;
  return true;
}

void wnDemoras::StartTimer() {
  if (QueryEvery > 0) TimerScan->start();
}

void wnDemoras::PlayBoardSound() {
  std::string folder = demoras::SoundFolder(programFolder_);
  AddsFile files;
  if (files.File_ContarArchivos(folder, demoras::kSoundName) > 0)
    AddsSystem::Sonido_PlayWav(folder + demoras::kSoundName, 1, true);
}

void wnDemoras::TimerScan_Timer() {
  // A window dragged away in both directions comes home: at once the first
  // time, then on every seventh tick on which it is still away.
  ui::BestEffort("Demoras - volver al lugar", [this] {
    const QPoint home = HomePosition();
    // The frame is only known once the window is shown, and the home moves
    // with it: a window still where it was put is at home, not dragged.
    if (pos() == homeAt_ && home != homeAt_) MoveToHomePosition();
    const bool away = x() != home.x() && y() != home.y();
    if (away) {
      if (HomeCountdown <= 0) {
        MoveToHomePosition();
        PlayBoardSound();
        HomeCountdown = 6;
      } else {
        --HomeCountdown;
      }
    }
  });

  ui::BestEffort("Demoras - aviso", [this] {
    if (demoras::MinutesBetween(LastScan, Now()) > QueryEvery) {
      show();
      if (!TopMost->Pinned()) {
        PlayBoardSound();
        TopMost->Activate();
        TopMost->SetPinned(true);
      }
    } else if (TopMost->Pinned()) {
      TopMost->SetPinned(false);
    }
  });
}

bool wnDemoras::SaveDelays() {
  LastScan = Now();
  // Defaults shown in place of a file that could not be read are not
  // written over it unasked.
  if (rowsUnconfirmed_) return false;
  bool written = false;
  ui::BestEffort("Guardar demoras",
                 [&] { written = demoras::SaveDelaysFile(DelaysFile(), Rows(), LastScan).written; });
  return written;
}
