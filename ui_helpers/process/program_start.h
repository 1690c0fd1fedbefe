#pragma once
// How every program of the suite starts, before its QApplication exists.
//
// Qt reads its own configuration (qt6.conf, qt.conf) and looks for its
// plugins ("platforms", "styles", "platformthemes"...) in its installed
// folders and in the program's folder as Qt names it.  Qt names folders in
// UTF-8 only: the folder of a program whose folder's name is other bytes (a
// Windows share's, a diskette's) has no name for Qt, and Qt takes that for
// the working folder, where anyone who may write there would plant a
// qt.conf or a plugin that runs in the program.  So Qt's configuration and
// plugins come only from Qt's installed folders and from the program's own
// folder, never from the working folder.

namespace ui {

// Called first in main(), before the QApplication is constructed:
// - a write past the file-size limit fails with its message instead of
//   ending the program (posix_io::FailWritesPastTheSizeLimit);
// - where Qt cannot name the program's own folder, Qt is started with its
//   own plugins folder as the working folder, so that the folder it takes
//   for the program's is one of its installed ones.  The working folder
//   comes back inside the QApplication's construction, as soon as Qt has
//   found its configuration and its plugin folders (which it keeps), before
//   any window or file of the program's.  A relative folder in one of the
//   variables Qt reads meanwhile (QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH,
//   QT_LOGGING_CONF, XAUTHORITY) still names one below the working folder.
// False, told on the standard error, where Qt cannot be started so: the
// program then ends without starting it.
bool PrepareProgramStart();

}  // namespace ui
