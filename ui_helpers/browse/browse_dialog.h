#pragma once
// BrowseDialog: asks the user for a folder in a modal dialog that opens
// with a given folder already selected.  Paths are suite texts.
#include <cstdint>
#include <string>

class QWidget;

namespace BrowseDialog {

// The shell's flag asking for a status line under the title.
constexpr int32_t kStatusText = 4;

// Shows the dialog modal to `owner` with `title` above the folders and
// `startFolder` selected (an empty or missing folder selects nothing).
// Returns the chosen folder without a final separator (the root keeps
// it), or "" when the user cancelled or chose nothing that is a folder.
// The flags are kept for the callers; only kStatusText changes anything
// (the chosen path is then shown in the dialog's status line).
std::string BrowseForFolder(QWidget* owner, const std::string& title, const std::string& startFolder,
                            int32_t flags = 0);

// The dialog's notifications: 1 opened (selects the start folder), 2 the
// selection changed (its path goes to the status line when asked for).
// Always 0.
int32_t callback(QWidget* dialog, int32_t message, const std::string& value, int32_t data = 0);

// The same value; kept for callers that pass the callback as a number.
inline int32_t FarProc(int32_t value) { return value; }

// The start folder of the dialog being shown.
const std::string& StartFolder();

}  // namespace BrowseDialog
