// The placeholder list and the drag of a placeholder into a template box,
// with real mouse events on the shown window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"

namespace {

// Sends press, move and release events to the placeholder list and checks what the message boxes
// hold afterwards. Shown() gives the drag tests a window with real positions, and Drag() works out
// the screen points that Mouse() turns into events. Tests that need no pointer use Loaded() and
// call the click or Mensajes_DragDrop directly. Each test builds its own window on a fresh scratch
// folder, so its texts start from what a load gives there.
class PlaceholdersTest : public EditorTest {
 protected:
  // Drag() maps widget positions to the screen, so the window is placed, shown and its pending
  // events run first. The reference lasts until the next Loaded(), which replaces the window.
  wnConfigurador& Shown() {
    wnConfigurador& w = Loaded();
    w.move(0, 0);
    w.show();
    QApplication::processEvents();
    return w;
  }
  static void Mouse(QWidget* to, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPointF local = to->mapFromGlobal(global);
    QMouseEvent e(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
  }
  // Presses on the placeholder's row, moves, and lets go over `target`.
  static void Drag(wnConfigurador& w, int row, QWidget* target) {
    // All four events go to the list's viewport, even once the point lies over the target, because
    // Qt keeps sending the mouse to the widget that was pressed.
    QWidget* vp = w.Mensajes_Campos->viewport();
    // Scrolling comes first: visualItemRect depends on the scroll position, so a point taken
    // earlier could miss the row.
    w.Mensajes_Campos->scrollToItem(w.Mensajes_Campos->item(row));
    const QPoint from =
        vp->mapToGlobal(w.Mensajes_Campos->visualItemRect(w.Mensajes_Campos->item(row)).center());
    const QPoint to = target->mapToGlobal(target->rect().center());
    Mouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(vp, QEvent::MouseMove, from + QPoint(0, 12), Qt::LeftButton);
    Mouse(vp, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, to, Qt::NoButton);
  }
};

TEST_F(PlaceholdersTest, TheListHoldsTheThirtyFivePlaceholdersInOrderAfterEveryLoad) {
  wnConfigurador& w = Loaded();
  // The second pass sees the list after cmdRestablecer. A load that appended instead of refilling
  // would give 70 items.
  for (int pass = 0; pass < 2; ++pass) {
    const auto items = Items(w.Mensajes_Campos);
    ASSERT_EQ(items.size(), 35u);
    EXPECT_EQ(items[0], W("«CodAutorizacion»"));
    EXPECT_EQ(items[15], W("«Patente»"));
    EXPECT_EQ(items[22], W("«Historico»"));
    EXPECT_EQ(items[34], W("«FinalRadioCobertura»"));
    for (const auto& i : items) {
      // The items are Windows-1252, so each guillemet is a single byte; in UTF-8 the first byte
      // would be C2.
      EXPECT_EQ(i.front(), '\xAB');
      EXPECT_EQ(i.back(), '\xBB');
      EXPECT_EQ(i.find(' '), std::string::npos);
    }
    w.cmdRestablecer->click();
  }
}

TEST_F(PlaceholdersTest, ADropGoesToTheBoxsCaretOrOverItsSelection) {
  wnConfigurador& w = Shown();
  const int patente = 15, numero = 13;
  // A box never clicked: at the start of its text.
  Drag(w, numero, w.Mensajes[1]->viewport());
  EXPECT_EQ(Text(w.Mensajes[1]), W("«Numero»Cancelado Vehiculo patente «Patente»"));
  EXPECT_EQ(w.Mensajes_Campos->currentRow(), numero);  // the drag did not move the selection
  // At the caret left after "Asignado ", wherever the pointer is let go.
  w.Mensajes[0]->setPlainText("Asignado en ruta");
  QTextCursor c = w.Mensajes[0]->textCursor();
  c.setPosition(9);
  w.Mensajes[0]->setTextCursor(c);
  Drag(w, patente, w.Mensajes[0]->viewport());
  EXPECT_EQ(Text(w.Mensajes[0]), W("Asignado «Patente»en ruta"));
  // A selected word is replaced.
  c = w.Mensajes[0]->textCursor();
  // "Asignado " ends at 9 and the nine characters of «Patente» end at 18, so "en " fills 18 to 21
  // and "ruta" 21 to 25.
  c.setPosition(21);
  c.setPosition(25, QTextCursor::KeepAnchor);  // "ruta"
  w.Mensajes[0]->setTextCursor(c);
  Drag(w, 6, w.Mensajes[0]->viewport());
  EXPECT_EQ(Text(w.Mensajes[0]), W("Asignado «Patente»en «HoraActivacionInicial»"));
  w.SaveConfig();
  EXPECT_NE(
      ReadBytes(Ini()).find(W("Mensaje de Asignacion=Asignado «Patente»en «HoraActivacionInicial»\r\n")),
      std::string::npos);
}

TEST_F(PlaceholdersTest, ADropAnywhereElseDoesNothing) {
  wnConfigurador& w = Shown();
  const std::string m0 = Text(w.Mensajes[0]), m1 = Text(w.Mensajes[1]);
  const auto colores = Items(w.Colores);
  // The targets include the list's own viewport: letting go where the drag began must not insert
  // anything either.
  for (QWidget* target :
       {static_cast<QWidget*>(w.Colores->viewport()), static_cast<QWidget*>(w.General_Nombre),
        w.Mensajes_Campos->viewport(), static_cast<QWidget*>(w.Frame[6])})
    Drag(w, 15, target);
  EXPECT_EQ(Text(w.Mensajes[0]), m0);
  EXPECT_EQ(Text(w.Mensajes[1]), m1);
  EXPECT_EQ(Text(w.General_Nombre), "");
  EXPECT_EQ(Items(w.Colores), colores);
  // An override cursor belongs to the whole application, so one left behind would carry over into
  // later tests.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the drag cursor is gone
}

TEST_F(PlaceholdersTest, TheDropProcedureNeedsASelectedPlaceholder) {
  wnConfigurador& w = Loaded();
  const std::string before = Text(w.Mensajes[0]);
  w.Mensajes_Campos->setCurrentRow(-1);
  w.Mensajes_DragDrop(0, w.Mensajes_Campos);
  w.Mensajes_DragDrop(0, w.Colores);  // only the placeholder list is dropped
  EXPECT_EQ(Text(w.Mensajes[0]), before);
  // With a row chosen the same call inserts. The caret of the untouched box is at 0, so the
  // placeholder lands before the old text.
  w.Mensajes_Campos->setCurrentRow(34);
  w.Mensajes_DragDrop(0, w.Mensajes_Campos);
  EXPECT_EQ(Text(w.Mensajes[0]), W("«FinalRadioCobertura»") + before);
}

}  // namespace
