#pragma once
// The six tray pictures of the agent, two a state: 0 a grey power plug
// with yellow pins, 1 the same crossed by a red X (no connection); 2 three
// blue boxes joined by lines, 3 the same crossed out (limited); 4 a red
// rosette with ribbons, 5 the same with a green check mark (on line).
#include <QPixmap>

QPixmap DrawTrayPicture(int index, int size = 32);
