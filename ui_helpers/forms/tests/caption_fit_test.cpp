// The caption check that the window tests share, on small windows whose
// captions are known to fit or not, in the programs' own font and frames.
#include "test_support/gui/caption_fit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyleFactory>
#include <memory>

#include "ui_helpers/forms/form.h"

namespace {

using testing_support::CaptionsThatDoNotFit;
using testing_support::Describe;
using testing_support::ItemsThatDoNotFit;

// Keeps the application's font and style as each test found them, because ui::UseFormFont()
// changes settings that the whole test program shares.
class CaptionFitTest : public ::testing::Test {
 protected:
  // The font and frames first: a widget takes the application's font when made.
  void SetUp() override {
    font_ = QApplication::font();
    // Kept by name, not by pointer: setStyle deletes the application's previous style object, so
    // TearDown has to create it afresh.
    style_ = QApplication::style()->name();
    ui::UseFormFont();
    owner_ = std::make_unique<QWidget>();
  }
  // The other tests of the program keep the desktop's font and style.
  void TearDown() override {
    // The widgets go first, so that nothing of this test is left to be restyled by the two calls
    // below.
    owner_.reset();
    QApplication::setStyle(QStyleFactory::create(style_));
    QApplication::setFont(font_);
  }
  // Qt's parent link owns the result, so the pointer is good until TearDown. The geometry is
  // relative to the parent: the frame when one is given, else owner_. T needs setText, which is
  // why group boxes and lists are made by hand in the tests.
  template <class T>
  T* Make(const char* name, const QString& text, QRect geometry, QWidget* parent = nullptr) {
    auto* w = new T(parent ? parent : owner_.get());
    w->setObjectName(name);
    w->setText(text);
    w->setGeometry(geometry);
    return w;
  }
  // Measures in the font set by SetUp, so sizes built from it hold whatever that font is. An
  // ampersand would be counted as a character, so captions are passed here without it.
  static int Width(const QString& text) { return QFontMetrics(QApplication::font()).horizontalAdvance(text); }
  // Gives each finding as "widget what", in the order of the check. The tests compare the whole
  // list, so an extra, absent or reordered finding fails them.
  std::vector<std::string> Reported() {
    std::vector<std::string> names;
    for (const auto& m : CaptionsThatDoNotFit(owner_.get()))
      names.push_back(m.widget.toStdString() + " " + m.what);
    return names;
  }
  std::unique_ptr<QWidget> owner_;
  QFont font_;
  QString style_;
};

TEST_F(CaptionFitTest, ReportsTheCaptionsTheirControlsCut) {
  const QString text = "Acceso por Usuarios?";
  const int w = Width(text);
  Make<QLabel>("roomy", text, {0, 0, w + 2, 16});
  Make<QLabel>("narrow", text, {0, 20, w - 3, 16});
  Make<QLabel>("low", text, {0, 40, w + 2, 6});
  // The indicator takes room beside the text, so 2 spare pixels are too few here while the 40 of
  // the next box are enough.
  Make<QCheckBox>("boxTooNarrow", text, {0, 60, w + 2, 20})->setLayoutDirection(Qt::RightToLeft);
  Make<QCheckBox>("boxRoomy", text, {0, 80, w + 40, 20});
  // The caption's ampersand only marks the shortcut key and takes no width, so the button is 2
  // pixels too narrow for what it shows.
  Make<QPushButton>("buttonNarrow", "&Restablecer", {0, 100, Width("Restablecer") - 2, 24});
  Make<QPushButton>("buttonRoomy", "&Restablecer", {0, 130, Width("Restablecer") + 30, 24});
  // Far too small for its text, yet absent from the expected list. The owner is never shown, so
  // isVisible() is false for all of these widgets and only an explicit hide() sets this one apart.
  Make<QLabel>("hidden", text, {0, 160, 4, 4})->hide();
  owner_->resize(300, 200);
  EXPECT_EQ(Reported(), (std::vector<std::string>{"narrow width", "low height", "boxTooNarrow width",
                                                  "buttonNarrow width"}))
      << Describe(CaptionsThatDoNotFit(owner_.get()));
}

TEST_F(CaptionFitTest, ReportsAControlThatItsFramesBorderRunsThrough) {
  auto* frame = new QGroupBox("Destinos Alternativos:", owner_.get());
  frame->setObjectName("frame");
  frame->setGeometry(0, 0, 300, 100);
  // Just under the caption's middle: inside the border.
  Make<QPushButton>("inside", "Agregar", {150, 12, 60, 18}, frame);
  // Above it, and past the frame's right side.
  Make<QPushButton>("onTop", "Quitar", {220, 0, 60, 18}, frame);
  // Runs from x = 260 to 320, across the frame's right side at 300, and lies well below the
  // caption, so only that side is crossed.
  Make<QPushButton>("pastRight", "Mas", {260, 40, 60, 18}, frame);
  owner_->resize(320, 120);
  EXPECT_EQ(Reported(),
            (std::vector<std::string>{"frame/onTop frame border", "frame/pastRight frame border"}))
      << Describe(CaptionsThatDoNotFit(owner_.get()));
}

TEST_F(CaptionFitTest, ReportsTheFrameCaptionAndListRowsThatAreCut) {
  auto* frame = new QGroupBox("Empresas y tablas de precios:", owner_.get());
  frame->setObjectName("frame");
  frame->setGeometry(0, 0, 60, 60);
  auto* list = new QListWidget(owner_.get());
  list->setObjectName("list");
  list->setGeometry(0, 70, 180, 80);
  list->addItem("carga - Carga manual de casos");
  list->addItem("admsistema - Administracion de choferes, empresas, precios, etc.");
  owner_->resize(200, 200);
  owner_->show();
  EXPECT_EQ(Reported(), (std::vector<std::string>{"frame width"}));
  const auto rows = ItemsThatDoNotFit(list, owner_.get());
  ASSERT_EQ(rows.size(), 1u) << Describe(rows);
  EXPECT_EQ(rows[0].text.left(10), "admsistema");
  // Room for the longest row, the frame on both sides and 30 pixels to spare; the same row must
  // then no longer be reported.
  list->setFixedWidth(rows[0].needed + 2 * list->frameWidth() + 30);
  EXPECT_TRUE(ItemsThatDoNotFit(list, owner_.get()).empty());
}

// Starts at 40 pixels, so the width can only come from FitTitleBar, which has to set exactly what
// TitleBarWidth computes.
TEST(TitleBar, AWindowFitToItsTitleShowsItWhole) {
  QWidget w;
  w.setWindowTitle("Pellamar - Administrador");
  w.resize(40, 40);
  ui::FitTitleBar(&w);
  EXPECT_GE(w.minimumWidth(), QFontMetrics(QApplication::font()).horizontalAdvance(w.windowTitle()) + 60);
  EXPECT_EQ(w.minimumWidth(), ui::TitleBarWidth(&w));
}

}  // namespace
