#pragma once
// The records a freedesktop desktop reads, written by their own rules for
// every byte a name may hold: the key files of desktop entries (values
// escaped, Exec quoted), file URIs and trash paths (percent-encoded), and
// the trash itself.  Texts here are UTF-8 and native paths.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktoprec {

// A string value of a key file: "\" as "\\", line feed, tab and carriage
// return as "\n", "\t", "\r", and blanks at either end as "\s" (readers
// strip them), so the value never spans a line or loses a character.
std::string KeyFileValue(std::string_view utf8);
// The value back as KeyFileValue wrote it (and as desktops read one).
std::string KeyFileText(std::string_view value);

// One argument of an Exec key, before the key file's escapes: an argument
// holding a reserved character (or none at all) in double quotes, with
// '"', '`', '$' and '\' escaped inside; a literal "%" doubled.
std::string ExecArgument(std::string_view arg);
// The Exec value of a program and its arguments, key-file escaped, with
// `fieldCode` ("%f", or "" for none) after them.  No value when an
// argument cannot be written in an entry at all: it is not UTF-8, or it
// holds a NUL.
std::optional<std::string> ExecValue(const std::vector<std::string>& args, std::string_view fieldCode = "");
// An Exec value (after KeyFileText) split into its arguments, the quoting
// and "%%" undone.
std::vector<std::string> SplitExec(std::string_view exec);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view s);

// An absolute native path percent-encoded as a URI's path: every byte but
// letters, digits, "-", "_", ".", "~" and "/" as "%XX".
std::string UriPath(std::string_view absNative);

// Moves a file, link or folder into the user's trash ($XDG_DATA_HOME/Trash)
// with its record: the name in the trash is taken by creating its
// .trashinfo exclusively, the entry then moved beside it under that name,
// so two processes never share a name and none removes a record it did not
// make.  Trash folders that are missing are made private (0700).  False
// when the entry stays where it was (errno from the step that failed).
bool MoveToTrash(const std::string& native);

}  // namespace desktoprec
