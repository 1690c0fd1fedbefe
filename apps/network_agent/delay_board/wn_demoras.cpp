// The delay board's window: its controls, loading from the delays file,
// the program's shared board and the refused close.
#include "apps/network_agent/delay_board/wn_demoras.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "apps/network_agent/delay_board/logic/delays_file.h"
#include "apps/network_agent/delay_board/pin_head.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_action.h"
#include "ui_helpers/forms/form.h"

namespace {

std::function<DateTime()>& ClockFn() {
  static std::function<DateTime()> fn;
  return fn;
}

wnDemoras*& SharedBoard() {
  static wnDemoras* board = nullptr;
  return board;
}

// Twips to pixels of the screen.
int PxX(double twips) { return static_cast<int>(std::lround(twips / ui::TwipsPerPixelX())); }
int PxY(double twips) { return static_cast<int>(std::lround(twips / ui::TwipsPerPixelY())); }

void Place(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(PxX(left), PxY(top), PxX(width), PxY(height));
}

QFont BoardFont() {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSizeF(8.25);
  f.setBold(true);
  return f;
}

}  // namespace

wnDemoras::wnDemoras(std::string programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      programFolder_(programFolder.empty() ? ModOstrevo::ProgramFolder() : std::move(programFolder)) {
  setObjectName(QStringLiteral("wnDemoras"));
  setWindowTitle(QStringLiteral("Ostrevo - Demoras"));
  setProperty("BorderStyle", 1);  // fixed single
  BuildControls();

  // Loading.  Each step stands on its own: one that fails leaves the next.
  ui::BestEffort("Demoras - quitar el menu", [this] { Adds::Form_RemoveMenu(this, 6); });
  MoveToHomePosition();
  Adds::ListBox_SetColumns(Lista, {100, 200});
  LoadRows();
}

wnDemoras::~wnDemoras() {
  if (SharedBoard() == this) SharedBoard() = nullptr;
}

void wnDemoras::BuildControls() {
  setFixedSize(PxX(4185), PxY(1620));

  Lista = new QListWidget(this);
  Lista->setObjectName(QStringLiteral("Lista"));
  Lista->setFont(BoardFont());
  Lista->setToolTip(
      ui::Q("Lista de zonas. Arriba/Abajo para cambiar, Izquierda/Derecha para modificar demora. "
            "Enter para enviar."));
  Lista->setSelectionMode(QAbstractItemView::SingleSelection);
  Lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // rows are cut at the edge
  Place(Lista, 0, 0, 3255, 1620);

  InputDemora = new QLineEdit(QStringLiteral("00:00"), this);
  InputDemora->setObjectName(QStringLiteral("InputDemora"));
  InputDemora->setFont(BoardFont());
  InputDemora->setToolTip(
      ui::Q("Demora de la zona elegida. Izquierda/Derecha para agregar o quitar tiempo. "
            "Arriba/Abajo para ir a otra. Enter para enviar."));
  Place(InputDemora, 3270, 0, 615, 285);

  cmdMore = new QToolButton(this);
  cmdMore->setObjectName(QStringLiteral("cmdMore"));
  cmdMore->setArrowType(Qt::UpArrow);
  // The two arrows share the delay box's height without covering each other
  // or the button below.
  Place(cmdMore, 3900, 0, 285, 150);

  cmdLess = new QToolButton(this);
  cmdLess->setObjectName(QStringLiteral("cmdLess"));
  cmdLess->setArrowType(Qt::DownArrow);
  Place(cmdLess, 3900, 150, 285, 150);

  cmdEnviar = new QPushButton(QStringLiteral("A&ctualizar"), this);
  cmdEnviar->setObjectName(QStringLiteral("cmdEnviar"));
  cmdEnviar->setToolTip(QStringLiteral("Envia las demoras al letrero."));
  Place(cmdEnviar, 3270, 300, 915, 285);

  TopMost = new ::TopMost::ctlPinHead(this);
  TopMost->setObjectName(QStringLiteral("TopMost"));
  // In the free part of the button column, clear of the list's rows and
  // scroll bar.
  Place(TopMost, 3630, 750, 195, 195);

  cmdListAdd = new QPushButton(QStringLiteral("&Agregar"), this);
  cmdListAdd->setObjectName(QStringLiteral("cmdListAdd"));
  cmdListAdd->setToolTip(QStringLiteral("Agrega una nueva zona de demora"));
  // The lower pair ends at the window's edge, one under the other.
  Place(cmdListAdd, 3270, 1110, 915, 255);

  cmdListRemove = new QPushButton(QStringLiteral("&Quitar"), this);
  cmdListRemove->setObjectName(QStringLiteral("cmdListRemove"));
  cmdListRemove->setToolTip(QStringLiteral("Quita una zona de demora"));
  Place(cmdListRemove, 3270, 1365, 915, 255);

  TimerScan = new QTimer(this);
  TimerScan->setObjectName(QStringLiteral("TimerScan"));
  TimerScan->setInterval(10000);

  connect(TimerScan, &QTimer::timeout, this, &wnDemoras::TimerScan_Timer);
  // A row chosen with Up or Down, or with the mouse, is a click on the list;
  // so is a click on the row already chosen.
  // (Qt makes a row current without choosing it when the list gets the
  // focus; only a selected row counts.)
  connect(Lista, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectedRow() >= 0) Lista_Click();
  });
  connect(Lista, &QListWidget::clicked, this, [this](const QModelIndex& index) {
    if (index.row() == rowAtPress_) Lista_Click();
  });
  connect(cmdMore, &QToolButton::clicked, this, &wnDemoras::cmdMore_Click);
  connect(cmdLess, &QToolButton::clicked, this, &wnDemoras::cmdLess_Click);
  connect(cmdEnviar, &QPushButton::clicked, this, &wnDemoras::cmdEnviar_Click);
  connect(cmdListAdd, &QPushButton::clicked, this, &wnDemoras::cmdListAdd_Click);
  connect(cmdListRemove, &QPushButton::clicked, this, &wnDemoras::cmdListRemove_Click);

  Lista->installEventFilter(this);
  Lista->viewport()->installEventFilter(this);
  InputDemora->installEventFilter(this);
}

void wnDemoras::LoadRows() {
  const QSignalBlocker block(Lista);
  Lista->clear();
  osfile::ReadStatus status = osfile::ReadStatus::Missing;
  for (const auto& row : demoras::LoadDelaysFile(DelaysFile(), status)) Lista->addItem(ui::Q(row));
  rowsUnconfirmed_ = status == osfile::ReadStatus::Unreadable;
}

std::string wnDemoras::DelaysFile() const { return demoras::DelaysFilePath(programFolder_); }

std::vector<std::string> wnDemoras::Rows() const {
  std::vector<std::string> rows;
  for (int i = 0; i < Lista->count(); ++i) rows.push_back(ui::S(Lista->item(i)->text()));
  return rows;
}

void wnDemoras::closeEvent(QCloseEvent* event) {
  ui::BestEffort("Guardar demoras", [this] { SaveDelays(); });
  event->ignore();
}

wnDemoras& wnDemoras::Shared(const std::string& programFolder) {
  if (!SharedBoard()) {
    SharedBoard() = new wnDemoras(programFolder);
    wnDemoras* board = SharedBoard();
    // The delays are saved whenever the program ends, the end of the
    // desktop session included, which the board does not hold up.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QObject::connect(app, &QGuiApplication::commitDataRequest, board, [board] { board->SaveDelays(); });
      QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        if (wnDemoras* b = SharedIfLoaded()) b->SaveDelays();
        ResetShared();
      });
    }
  }
  return *SharedBoard();
}

wnDemoras* wnDemoras::SharedIfLoaded() { return SharedBoard(); }

void wnDemoras::ResetShared() { delete SharedBoard(); }

void wnDemoras::SetClock(std::function<DateTime()> now) { ClockFn() = std::move(now); }

DateTime wnDemoras::Now() { return ClockFn() ? ClockFn()() : DateTime::Now(); }
