#pragma once
// The calendar of a date box (QDateEdit, QDateTimeEdit and the programs'
// date picker, wherever the box drops a calendar down) opens and closes by
// the keys of the drop-down lists, in every window of the program:
// - Alt+Down and F4 open the calendar on the box's date and leave the date
//   as it is;
// - Alt+Up, Alt+Down, F4 and Escape close it, and the box keeps the date it
//   had when the calendar opened, whatever day the arrows showed meanwhile
//   (so does a click outside the calendar);
// - Enter, or a click on a day, takes the day shown;
// - on the closed box, Alt+Up does nothing, and Up and Down without Alt go
//   on stepping the part of the date under the cursor.
// A box that drops no calendar down is left as the toolkit has it.
namespace ui {

// Installed once on the application (later calls, and calls before the
// application exists, do nothing); it reaches the windows made before and
// after the call alike.
void UseDateCalendarKeys();

}  // namespace ui
