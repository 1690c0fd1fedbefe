// The current other program's window: its texts, state, rectangle and
// visibility, the listing of the windows below it and the window spy.
#include <QCoreApplication>
#include <cmath>

#include "core/base/process_table.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/adds_process.h"
#include "ui_helpers/process/process.h"
#include "ui_helpers/x11/x11_windows.h"

namespace {

// Both conversions round to the nearest whole number, so a value set in twips may read back
// changed: at 15 twips per pixel, 100 twips become 7 pixels, which read back as 105.
long ToTwips(int px, double tpp) { return static_cast<long>(std::nearbyint(px * tpp)); }
int ToPixels(long twips, double tpp) { return static_cast<int>(std::nearbyint(twips / tpp)); }

std::string Cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// One line of the control list: handle, caption cut at 254 bytes, whole title, parted by tabs.
// AnotherApp_FindInternalHwnd reads these columns by number through Field, so their order must not
// change alone.
std::string Row(x11::Window w) {
  // X windows carry one text: the caption serves as the window's text.
  const std::string caption = Cut(x11::Title(w), 254);
  return std::to_string(w) + "\t" + caption + "\t" + x11::Title(w);
}

// Columns count from 1. In "12\tAbc\tAbc", column 2 skips one tab, starts at 3 and ends before the
// tab at 6, giving "Abc". A row with too few columns gives "", and the last column runs to the end
// of the row.
std::string Field(const std::string& row, int n) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const size_t tab = row.find('\t', start);
    if (tab == std::string::npos) return "";
    start = tab + 1;
  }
  const size_t tab = row.find('\t', start);
  return row.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
}

// Goes from the window to its owner's process id and from there to the executable, turning the
// UTF-8 link into Windows-1252. It is "" when the window tells no process id or the executable
// cannot be learnt.
std::string ModuleOf(x11::Window w) {
  const int pid = x11::OwnerPid(w);
  if (pid <= 0) return "";
  const auto exe = processes::ExecutableOf(pid);
  return exe ? win1252::FromUtf8(exe->Link()) : "";
}

}  // namespace

void AddsProcess::AnotherApp_ClickButton() {
  // X11 has no click message that programs honour; a synthetic button event
  // is ignored by most toolkits.  Nothing is posted.
}

// With no current window nothing is posted and the answer is false.
bool AddsProcess::AnotherApp_Close() { return anotherHwnd_ != 0 && x11::PostClose(anotherHwnd_); }

// Caption and text are the same X title; only the caption is cut, to 254 bytes.
std::string AddsProcess::AnotherApp_Caption() { return Cut(x11::Title(anotherHwnd_), 254); }
void AddsProcess::AnotherApp_Caption(const std::string& New_Caption) {
  x11::SetTitle(anotherHwnd_, New_Caption);
}
std::string AddsProcess::AnotherApp_Text() { return x11::Title(anotherHwnd_); }
void AddsProcess::AnotherApp_Text(const std::string& New_Text) { x11::SetTitle(anotherHwnd_, New_Text); }

// 1 is minimized, 2 maximized, 0 anything else, no current window included. Minimized is tested
// first, so a maximized window that has been minimized answers 1.
int AddsProcess::AnotherApp_WindowState() {
  if (!anotherHwnd_) return 0;
  if (x11::IsMinimized(anotherHwnd_)) return 1;
  return x11::IsMaximized(anotherHwnd_) ? 2 : 0;
}

void AddsProcess::AnotherApp_WindowState(int /*New_WindowState*/) {
  if (anotherHwnd_ && x11::IsMinimized(anotherHwnd_)) x11::Restore(anotherHwnd_);
}

// The four getters answer in twips, and give 0 when the geometry cannot be read, which a caller
// cannot tell from a real 0.
long AddsProcess::AnotherApp_Left() {
  const auto g = x11::Geometry(anotherHwnd_);
  return g ? ToTwips(g->x, ui::TwipsPerPixelX()) : 0;
}
// MoveResize takes x, y, width and height in that order, in pixels. Each of the four setters fills
// in its own place and leaves the others as nullopt.
void AddsProcess::AnotherApp_Left(long New_Left) {
  x11::MoveResize(anotherHwnd_, ToPixels(New_Left, ui::TwipsPerPixelX()), std::nullopt, std::nullopt,
                  std::nullopt);
}
long AddsProcess::AnotherApp_Top() {
  const auto g = x11::Geometry(anotherHwnd_);
  return g ? ToTwips(g->y, ui::TwipsPerPixelY()) : 0;
}
void AddsProcess::AnotherApp_Top(long New_Top) {
  x11::MoveResize(anotherHwnd_, std::nullopt, ToPixels(New_Top, ui::TwipsPerPixelY()), std::nullopt,
                  std::nullopt);
}
long AddsProcess::AnotherApp_Width() {
  const auto g = x11::Geometry(anotherHwnd_);
  return g ? ToTwips(g->width, ui::TwipsPerPixelX()) : 0;
}
void AddsProcess::AnotherApp_Width(long New_Width) {
  x11::MoveResize(anotherHwnd_, std::nullopt, std::nullopt, ToPixels(New_Width, ui::TwipsPerPixelX()),
                  std::nullopt);
}
long AddsProcess::AnotherApp_Height() {
  const auto g = x11::Geometry(anotherHwnd_);
  return g ? ToTwips(g->height, ui::TwipsPerPixelY()) : 0;
}
void AddsProcess::AnotherApp_Height(long New_Height) {
  x11::MoveResize(anotherHwnd_, std::nullopt, std::nullopt, std::nullopt,
                  ToPixels(New_Height, ui::TwipsPerPixelY()));
}

void AddsProcess::AnotherApp_OnTop(bool New_OnTop) { x11::SetAbove(anotherHwnd_, New_OnTop); }
void AddsProcess::AnotherApp_Visible(bool New_Visible) { x11::SetMapped(anotherHwnd_, New_Visible); }

void AddsProcess::AnotherApp_Move(long left, std::optional<long> top, std::optional<long> Width,
                                  std::optional<long> Height) {
  // The present rectangle supplies what the caller leaves out: with only left = 10, a window at y
  // 40 measuring 300 by 200 is sent 10, 40, 300, 200. Without a readable rectangle nothing is
  // moved.
  const auto g = x11::Geometry(anotherHwnd_);
  if (!g) return;
  x11::MoveResize(anotherHwnd_, static_cast<int>(left), static_cast<int>(top.value_or(g->y)),
                  static_cast<int>(Width.value_or(g->width)), static_cast<int>(Height.value_or(g->height)));
}

// Rebuilds the result list as a heading, one row for the sibling above the window found, then the
// rows AnotherApp_ListChilds adds. It borrows anotherHwnd_ on the way, so the caller's window is
// kept here and put back at the end.
bool AddsProcess::AnotherApp_ListAllControls(const std::string& AppName) {
  const WindowHandle remembered = anotherHwnd_;
  while (!AnotherApp_ListAllControlsResult.empty()) {
    AnotherApp_ListAllControlsResult.erase(AnotherApp_ListAllControlsResult.begin());
    // Pending events are served between removals, so a handler that reads the list now may find it
    // half emptied.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
  AnotherApp_ListAllControlsResult.push_back("Hwnd\tCaption\tText");
  const std::string name = win1252::Upper(AppName);
  const double number = tools::LeadingNumber(name, {.exponent = tools::Exponent::EorD});
  // A name that yields a number other than zero is taken as a window handle; any other is looked
  // up as a title, in capitals.
  WindowHandle h = number != 0 ? static_cast<WindowHandle>(std::llround(number)) : x11::FindByTitle(name);
  // Row 1 describes the sibling above, not the window found; its handle is 0 when there is no such
  // sibling or no window was found.
  anotherHwnd_ = h ? x11::SiblingAbove(h) : 0;
  AnotherApp_ListAllControlsResult.push_back(std::to_string(anotherHwnd_) + "\t" +
                                             Cut(x11::Title(anotherHwnd_), 254) + "\t" +
                                             x11::Title(anotherHwnd_));
  bool found = false;
  if (h) {
    AnotherApp_ListChilds(h);
    found = true;
  }
  // Each step of AnotherApp_ListChilds overwrote anotherHwnd_; without this line the other
  // AnotherApp_ members would go on to act on the last window listed.
  anotherHwnd_ = remembered;
  return found;
}

// Appends to the result list without clearing it and leaves anotherHwnd_ on the last window
// visited, so a caller that needs the old one must save it, as AnotherApp_ListAllControls does.
void AddsProcess::AnotherApp_ListChilds(WindowHandle sHwnd) {
  anotherHwnd_ = sHwnd;
  AnotherApp_ListAllControlsResult.push_back(Row(sHwnd));
  // The children collected are those of the sibling above, all taken
  // before the first recursive step.
  const WindowHandle above = x11::SiblingAbove(sHwnd);
  const std::vector<x11::Window> kids = above ? x11::Children(above) : std::vector<x11::Window>{};
  for (x11::Window k : kids) AnotherApp_ListChilds(k);
}

std::optional<std::string> AddsProcess::AnotherApp_FindInternalHwnd(const std::string& AppName,
                                                                    const std::string& ControlName,
                                                                    const std::string& ControlContent) {
  // The list is rebuilt at each search, so the handles are fresh and any earlier result is lost.
  // Whether the window was found is not looked at here: the heading and the sibling's row are
  // there in both cases.
  AnotherApp_ListAllControls(AppName);
  const auto& rows = AnotherApp_ListAllControlsResult;
  if (ControlName.empty() && ControlContent.empty()) {
    if (rows.size() < 2) return std::nullopt;
    return Field(rows[1], 1);
  }
  for (const auto& row : rows) {
    // ControlName is compared with the caption column; ControlContent, compared with the text
    // column, counts only when ControlName is empty. The match is exact, case included, and the
    // first row wins.
    const std::string field = ControlName.empty() ? Field(row, 3) : Field(row, 2);
    if (field == (ControlName.empty() ? ControlContent : ControlName)) return Field(row, 1);
  }
  return std::nullopt;
}

bool AddsProcess::AnotherApp_WindowSPY() {
  int x = 0, y = 0;
  if (!x11::Pointer(x, y)) return false;
  const x11::Window w = x11::WindowAt(x, y);
  // While the pointer stays over the same window the previous result is kept untouched; the rows
  // are built anew only for another window.
  if (w == spyLast_) return false;
  spyLast_ = w;
  const std::string handle = "Window Handle: " + std::to_string(w);
  const std::string caption = "Window Caption: " + Cut(x11::Title(w), 99);
  const std::string text = "Window Text: " + Cut(x11::Title(w), 99);
  const std::string cls = "Window Class Name: " + Cut(x11::ClassName(w), 99);
  // X windows have no style word; 0 stands for it.
  const std::string style = "Window Style: 0";
  const x11::Window parent = x11::Parent(w);
  std::string id, parentHandle, parentText, parentClass;
  // A window directly below the root counts as having no parent.
  if (parent && parent != x11::Root()) {
    id = "Window ID Number: 0";
    parentHandle = "Parent Window Handle: " + std::to_string(parent);
    parentText = "Parent Window Text: " + Cut(x11::Title(parent), 99);
    parentClass = "Parent Window Class Name: " + Cut(x11::ClassName(parent), 99);
  } else {
    id = "Window ID Number: N/A";
    parentHandle = "Parent Window Handle: N/A";
    parentText = "Parent Window Text : N/A";
    parentClass = "Parent Window Class Name: N/A";
  }
  const std::string module = "Module: " + Cut(ModuleOf(w), 99);
  // Ten rows are set with or without a parent, the N/A texts filling the gaps, so every row keeps
  // its index.
  AnotherApp_WindowSpyResult = {cls,          handle,     id,    module,  parentClass,
                                parentHandle, parentText, style, caption, text};
  return false;
}
