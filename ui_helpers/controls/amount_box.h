#pragma once
// A text box that holds a formatted amount ("00,00", "000,00"): it selects
// its whole text whenever it takes the focus, by a click as by Tab or by the
// window's own moves, so that what the user types replaces the amount
// instead of joining the zeros ("00,0012.5", which reads as no number).
class QLineEdit;

namespace ui {

// A click into the box selects the whole text unless it drags a selection
// of its own; a click into a box that has the focus already places the
// cursor, for mending the amount.
void SelectsWholeAmount(QLineEdit* box);

}  // namespace ui
