#pragma once
// The wheel changes a box only while the box has the focus, in every window
// of the program: an operator who scrolls past a form, or whose pointer
// merely rests on a box while the wheel turns, never changes what the form
// holds (and so never saves it by the next "&Grabar").
//
// The boxes the rule covers are those whose value the wheel steps through:
// every drop-down list (QComboBox, editable or not) and every box of the
// QAbstractSpinBox family (QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit,
// QDateTimeEdit and the programs' date picker ui::DatePicker), wherever
// they sit, also as a part of another widget.  Over such a box without the
// focus the wheel scrolls the nearest scrolled area that holds it
// (QAbstractScrollArea: a scrolled form, a list, a table) or, with none,
// does nothing; and it no longer gives the box the focus, as Qt does by
// default.  Lists and text areas that only scroll under the wheel (QListView,
// QTableView, QTextEdit, QPlainTextEdit ...) are no such box and scroll as
// before, as do the lists that drop down from a box.
namespace ui {

// Installed once on the application (later calls, and calls before the
// application exists, do nothing); it reaches the windows made before and
// after the call alike.
void UseWheelOnlyWithFocus();

}  // namespace ui
