/*
 * Checks how a window's place and size are written to the user's settings and read back.
 * Form_GrabaPosicion stores them in twips under a key holding the window's object name, and
 * Form_LeePosicion finds them by that name, so it has to be set before either call. Without usable
 * values the window is centred on the screen, and the result is kept within the work area where it
 * fits. The settings outlive a test, so the fixture empties them before and after each one.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <clocale>

#include "ui_helpers/adds.h"
#include "ui_helpers/forms/form.h"

namespace {

class Positions : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // Empties the whole "Zentarro" store, not just the keys of these windows. The sync writes it out
  // at once, so that settings objects opened later see the change.
  static void Clear() {
    auto s = ui::UserSettings("Zentarro");
    s->clear();
    s->sync();
  }
  // Must match the key built by the tested code: for the window wnMax the part after the slash is
  // "wnMax-Left".
  static QString Key(const char* window, const char* suffix) {
    return QString::fromStdString(ui::ExecutableName() + "12/" + window + suffix);
  }
  // Takes text, not a number, so that a test can plant values that do not parse.
  static void Store(const char* window, const char* suffix, const QString& v) {
    auto s = ui::UserSettings("Zentarro");
    s->setValue(Key(window, suffix), v);
    s->sync();
  }
  // The result is invalid when the key was never written, which differs from an empty text.
  static QVariant Stored(const char* window, const char* suffix) {
    return ui::UserSettings("Zentarro")->value(Key(window, suffix));
  }
  // Twips per pixel: at 15, a left edge of 40 pixels is stored as 600.
  double tx = ui::TwipsPerPixelX();
  double ty = ui::TwipsPerPixelY();
  // The work area limits where a window may end up, while centring is reckoned from the full
  // screen below.
  QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  QRect screen = QGuiApplication::primaryScreen()->geometry();
};

}  // namespace

TEST_F(Positions, SaveThenReadGivesTheSamePlaceAndSize) {
  {
    QMainWindow w;
    w.setObjectName("wnPrincipalList");
    w.setGeometry(40, 30, 320, 240);
    Adds::Form_GrabaPosicion(&w);
  }
  EXPECT_EQ(Stored("wnPrincipalList", "-Left").toString(), QString::number(40 * tx));
  EXPECT_EQ(Stored("wnPrincipalList", "-Height").toString(), QString::number(240 * ty));
  QMainWindow again;
  again.setObjectName("wnPrincipalList");
  // A size unlike the stored one, so the 320 x 240 expected below can only come from the settings.
  again.resize(100, 100);
  Adds::Form_LeePosicion(&again);
  EXPECT_EQ(again.geometry(), QRect(40, 30, 320, 240));
}

TEST_F(Positions, FirstStartIsCentredOnTheScreenAndInsideTheWorkArea) {
  QMainWindow w;
  w.setObjectName("wnNueva");
  w.resize(300, 200);
  Adds::Form_LeePosicion(&w);
  // On a screen 800 pixels wide this is (800 - 300) / 2 = 250.
  EXPECT_EQ(w.x(), (screen.width() - 300) / 2);
  EXPECT_EQ(w.y(), (screen.height() - 200) / 2);
  EXPECT_EQ(w.size(), QSize(300, 200));
}

TEST_F(Positions, StoredValuesOutsideTheScreenOrNotNumbersGiveTheCentre) {
  struct Case {
    QString left, top;
  } cases[] = {{"40000", "40000"}, {"60000", "15"}, {"abc", "x1"}};
  for (const auto& c : cases) {
    Store("wnFuera", "-Left", c.left);
    Store("wnFuera", "-Top", c.top);
    QMainWindow w;
    w.setObjectName("wnFuera");
    w.resize(200, 100);
    Adds::Form_LeePosicion(&w);
    EXPECT_EQ(w.x(), (screen.width() - 200) / 2) << c.left.toStdString();
    // Each axis is judged by itself: a left of 60000 centres x, while the top of 15 twips beside
    // it is valid and gives pixel 1.
    if (c.top == "15")
      EXPECT_EQ(w.y(), 1);
    else
      EXPECT_EQ(w.y(), (screen.height() - 100) / 2) << c.top.toStdString();
  }
}

TEST_F(Positions, MinimisedOrMaximisedWindowIsStoredWithItsNormalPlace) {
  QMainWindow w;
  w.setObjectName("wnMax");
  w.setGeometry(20, 25, 300, 200);
  w.show();
  w.showMaximized();
  // Lets the maximised state take effect before the window is saved.
  QCoreApplication::processEvents();
  Adds::Form_GrabaPosicion(&w);
  // Saving brings the window back to its normal state first and then measures it, so the
  // full-screen size is never what gets stored.
  EXPECT_FALSE(w.isMaximized());
  EXPECT_EQ(w.size(), QSize(300, 200));
  EXPECT_EQ(Stored("wnMax", "-Width").toString(),
            QString::fromStdString(ui::FormatSingle(ui::FormWidth(&w))));
  EXPECT_EQ(Stored("wnMax", "-Left").toString(), QString::fromStdString(ui::FormatSingle(ui::FormLeft(&w))));
  EXPECT_LT(ui::FormLeft(&w), 40 * tx);
}

TEST_F(Positions, WindowFarRightAtUnloadStoresNothing) {
  Store("wnLejos", "-Left", "150");
  QMainWindow w;
  w.setObjectName("wnLejos");
  // At 15 twips per pixel this is 2666 + 1 = 2667 pixels, or 40005 twips, just past 40000.
  w.setGeometry(static_cast<int>(40000 / tx) + 1, 10, 100, 100);
  Adds::Form_GrabaPosicion(&w);
  EXPECT_EQ(Stored("wnLejos", "-Left").toString(), "150");
  // The save is skipped as a whole: the old left stays and no top is written.
  EXPECT_FALSE(Stored("wnLejos", "-Top").isValid());
}

// All three windows have the same stored place and size and take the place. Only the dialog also
// takes the stored 250 x 150; the window with a fixed size and the one without a frame stay at 200
// x 120.
TEST_F(Positions, FixedBorderKeepsItsDesignedSizeAFixedDialogDoesNot) {
  for (const char* name : {"wnFijo", "wnDialogo", "wnSinBorde"}) {
    Store(name, "-Left", QString::number(10 * tx));
    Store(name, "-Top", QString::number(10 * ty));
    Store(name, "-Width", QString::number(250 * tx));
    Store(name, "-Height", QString::number(150 * ty));
  }
  QMainWindow fixedSingle;
  fixedSingle.setObjectName("wnFijo");
  fixedSingle.setFixedSize(200, 120);
  Adds::Form_LeePosicion(&fixedSingle);
  EXPECT_EQ(fixedSingle.geometry(), QRect(10, 10, 200, 120));

  QDialog dialog;
  dialog.setObjectName("wnDialogo");
  // Marks the dialog's border kind for the reading code; its size is set with resize, not
  // setFixedSize.
  dialog.setProperty("BorderStyle", 3);
  dialog.resize(200, 120);
  Adds::Form_LeePosicion(&dialog);
  EXPECT_EQ(dialog.geometry(), QRect(10, 10, 250, 150));

  QWidget none(nullptr, Qt::FramelessWindowHint);
  none.setObjectName("wnSinBorde");
  none.resize(200, 120);
  Adds::Form_LeePosicion(&none);
  EXPECT_EQ(none.geometry(), QRect(10, 10, 200, 120));
}

TEST_F(Positions, StoredPlaceOffTheWorkAreaIsPulledBackNegativeBecomesZero) {
  // QRect::right() is the last pixel inside, so the window starts 51 pixels before the edge and,
  // being 200 wide, would stick out by 149.
  Store("wnGrande", "-Left", QString::number((work.right() - 50) * tx));
  Store("wnGrande", "-Top", QString::number((work.bottom() - 20) * ty));
  Store("wnNegativa", "-Left", QString::number(-300 * tx));
  Store("wnNegativa", "-Top", QString::number(-10 * ty));
  QMainWindow big;
  big.setObjectName("wnGrande");
  big.resize(200, 100);
  Adds::Form_LeePosicion(&big);
  EXPECT_EQ(big.x() + 200, work.x() + work.width());
  EXPECT_EQ(big.y() + 100, work.y() + work.height());

  QMainWindow neg;
  neg.setObjectName("wnNegativa");
  neg.resize(200, 100);
  Adds::Form_LeePosicion(&neg);
  EXPECT_EQ(neg.pos(), QPoint(0, 0));

  // Wider than the work area: left ends at 0, the far edge beyond it.
  QMainWindow wide;
  // Nothing is stored under this name, so it is centred: with a work area as wide as the screen
  // that gives x = -50, which is then raised to 0.
  wide.setObjectName("wnAncha");
  wide.resize(work.width() + 100, 100);
  Adds::Form_LeePosicion(&wide);
  EXPECT_EQ(wide.x(), 0);
  EXPECT_EQ(wide.width(), work.width() + 100);
}

TEST_F(Positions, WorkAreaEdgesInPixelsAndTwips) {
  // Left, top, right, bottom, in the order of the edge numbers 0 to 3. Right and bottom lie one
  // past the last pixel.
  const long px[4] = {work.x(), work.y(), work.x() + work.width(), work.y() + work.height()};
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(Adds::Win_AreaLibrePantalla(false, e), px[e]) << e;
    // Even edges are horizontal positions and use the horizontal scale, odd ones the vertical.
    const double tpp = (e % 2 == 0) ? tx : ty;
    EXPECT_EQ(Adds::Win_AreaLibrePantalla(true, e), static_cast<long>(px[e] * tpp)) << e;
  }
  EXPECT_FALSE(Adds::Win_AreaLibrePantalla(false, 4).has_value());
  EXPECT_FALSE(Adds::Win_AreaLibrePantalla(true, -1).has_value());
}

TEST(StoredNumbers, SinglePrecisionTextInTheUsersLocale) {
  // Taken from the running locale, so the test holds where the decimal sign is a comma.
  const char dp = *std::localeconv()->decimal_point;
  const std::string frac = std::string("1234") + dp + "5";
  struct Case {
    double v;
    std::string text;
  } cases[] = {{1500, "1500"}, {-45, "-45"}, {1234.5, frac}, {0, "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ui::FormatSingle(c.v), c.text);
    // A start value that no case expects, so a parse that leaves it unwritten is noticed.
    double back = -1;
    EXPECT_TRUE(ui::ParseNumber(c.text, back));
    EXPECT_DOUBLE_EQ(back, c.v);
  }
  double d;
  EXPECT_FALSE(ui::ParseNumber("", d));
  // A number followed by other text is refused as a whole, not read as 12.
  EXPECT_FALSE(ui::ParseNumber("12px", d));
}
