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

// Called first in main(), before the QApplication is constructed, with
// the command line it is then given:
// - a write past the file-size limit fails with its message instead of
//   ending the program (posix_io::FailWritesPastTheSizeLimit);
// - where Qt cannot name the program's own folder, Qt is started with its
//   own plugins folder as the working folder, so that the folder it takes
//   for the program's is one of its installed ones.  The working folder
//   comes back inside the QApplication's construction, as soon as Qt has
//   found its configuration and its plugin folders (which it keeps), before
//   any window or file of the program's;
// - a relative path that the user gives Qt, in the variables it reads
//   meanwhile (QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH, QT_LOGGING_CONF,
//   XAUTHORITY, the XDG folders) or on the command line
//   ("-platformpluginpath DIR"), names the same file or folder below the
//   working folder from any program folder, whatever the working folder's
//   name holds; a plugin folder that Qt could only name by a lossy spelling
//   of it (bytes that are no UTF-8) is kept from Qt, which would look for
//   plugins in another folder.  The user's variables are theirs again once
//   Qt is constructed, and Qt drops those options from the command line.
// False, told on the standard error, where Qt cannot be started so: the
// program then ends without starting it.
bool PrepareProgramStart(int argc, char** argv);

}  // namespace ui
