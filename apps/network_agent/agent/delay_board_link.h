#pragma once
// Points the main window's delay-board link at the program's delay board
// (wnDemoras), loaded in the window's program folder on first use.
class wnPrincipal;

void LinkDelayBoard(wnPrincipal& window);
