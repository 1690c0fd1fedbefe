#pragma once
// Locking of the service group's boxes: a locked box shows its value and
// takes no change, and it looks unlike an editable one (the form's ground
// behind a text, a greyed list), so that the operator sees at once what can
// be typed over.
class QWidget;

void SetBoxLocked(QWidget* box, bool locked);
