/*
 * Finds, reads and steers windows of any program on the X server, over an xcb connection of its
 * own that is separate from Qt's. Calls reach the server through TheConn, which opens the
 * connection on first use and again when DISPLAY changes or the connection breaks. Most questions
 * are built on a few property readers, and text is turned to and from Windows-1252 at this border.
 * Where a window manager runs, changes of a managed window are asked of it by messages to the root
 * window; otherwise they are made directly. Failed questions come back as 0, false, empty or
 * nullopt.
 */
#include "ui_helpers/x11/x11_windows.h"

#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "core/base/win1252.h"

namespace x11 {
namespace {

// The one connection, the root window of its screen and the DISPLAY value it was opened for. A
// null c means not connected.
struct Conn {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  std::string display;
};

// Gives the shared connection, checked on each call. A failed attempt leaves c null and root 0, so
// the next call tries again. A reconnect closes the old connection, so a pointer from C() must not
// be kept across calls.
Conn& TheConn() {
  static Conn conn;
  const char* d = std::getenv("DISPLAY");
  const std::string display = d ? d : "";
  if (conn.c && conn.display == display && !xcb_connection_has_error(conn.c)) return conn;
  if (conn.c) xcb_disconnect(conn.c);
  conn = Conn{};
  conn.display = display;
  if (display.empty()) return conn;
  int screen = 0;
  xcb_connection_t* c = xcb_connect(display.c_str(), &screen);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return conn;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // The display string may name a screen, as ":0.1" does; the root taken must be that screen's and
  // not the first one's.
  for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
  conn.c = c;
  conn.root = it.data->root;
  return conn;
}

xcb_connection_t* C() { return TheConn().c; }

// xcb hands out replies from malloc, to be released with free. A null reply, which is how a failed
// request shows, is held as well and has to be tested before use.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> R(T* p) {
  return Reply<T>(p, &std::free);
}

// Asks the server for an atom once per name and keeps the answer. Atom numbers belong to one
// server, so the cache is emptied when the connection is another one. The 0 passed as
// only_if_exists makes the server create a name it does not know yet.
xcb_atom_t Atom(const char* name) {
  static std::map<std::string, xcb_atom_t> cache;
  static xcb_connection_t* cachedFor = nullptr;
  if (cachedFor != C()) {
    cache.clear();
    cachedFor = C();
  }
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  auto r = R(xcb_intern_atom_reply(C(), xcb_intern_atom(C(), 0, std::strlen(name), name), nullptr));
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  cache[name] = a;
  return a;
}

// A property's bytes; empty when missing.
std::string Property(Window w, xcb_atom_t prop, xcb_atom_t* type = nullptr) {
  if (!C() || !w) return "";
  // The length counts units of 4 bytes: 16384 of them read at most 65536 bytes, and a longer
  // property is cut there.
  auto r = R(xcb_get_property_reply(
      C(), xcb_get_property(C(), 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384), nullptr));
  if (!r || r->type == XCB_ATOM_NONE) return "";
  if (type) *type = r->type;
  const int len = xcb_get_property_value_length(r.get());
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())), static_cast<size_t>(len));
}

bool HasProperty(Window w, xcb_atom_t prop) {
  if (!C() || !w) return false;
  // A length of 0 fetches no data; the type in the reply is enough to tell whether the property is
  // there, even when its value is empty.
  auto r = R(xcb_get_property_reply(C(), xcb_get_property(C(), 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                                    nullptr));
  return r && r->type != XCB_ATOM_NONE;
}

// Reads a property of 32-bit items, such as numbers, atoms or window ids, whatever its declared
// type. Bytes left over after the last full 4 are dropped; a missing property gives an empty list,
// so callers test the size before they index.
std::vector<std::uint32_t> Cardinals(Window w, xcb_atom_t prop) {
  const std::string bytes = Property(w, prop);
  std::vector<std::uint32_t> v(bytes.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

// A Latin-1 byte is its own Unicode code point, so each byte can be looked up directly; one with
// no place in Windows-1252 becomes '?'.
std::string Latin1ToAnsi(const std::string& s) {
  std::string out;
  for (unsigned char ch : s) {
    const int b = win1252::FromCodePoint(ch);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

// The client window inside a frame: the first descendant with WM_STATE.
Window ClientOf(Window w, int depth) {
  // The window itself is tested before its children, and depth limits the descent: with 2, the
  // window, its children and its grandchildren are looked at. 0 means that none of them is a
  // client.
  if (HasProperty(w, Atom("WM_STATE"))) return w;
  if (depth == 0) return 0;
  for (Window c : Children(w))
    if (Window found = ClientOf(c, depth - 1)) return found;
  return 0;
}

// Builds a message of 32-bit items about w and sends it to `to`, or to w itself when that is 0. It
// does not flush; the caller does, or the message may wait in the output buffer.
void ClientMessage(Window w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
                   Window to = 0, std::uint32_t mask = 0) {
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = w;
  ev.type = type;
  ev.data.data32[0] = d0;
  ev.data.data32[1] = d1;
  ev.data.data32[2] = d2;
  xcb_send_event(C(), 0, to ? to : w, mask, reinterpret_cast<const char*>(&ev));
}

// A toolkit's client leader (Qt titles it with the program's name): it
// leads the program's windows, is never shown and, unlike them, carries no
// class.  Taken for the program's window, it would be embedded or moved in
// its place.
bool IsClientLeaderOnly(Window w) {
  const auto leader = Cardinals(w, Atom("WM_CLIENT_LEADER"));
  return leader.size() == 1 && leader[0] == w && !HasProperty(w, XCB_ATOM_WM_CLASS);
}

}  // namespace

// A window manager that follows EWMH sets this property on the root window; its presence is the
// whole test.
bool WindowManagerRuns() { return HasProperty(Root(), Atom("_NET_SUPPORTING_WM_CHECK")); }

bool Available() { return C() != nullptr; }
Window Root() { return TheConn().root; }

void Sync() {
  if (!C()) return;
  // The server handles the requests of one connection in order, so once this reply is here all
  // earlier ones have been carried out. The focus itself is of no interest.
  std::free(xcb_get_input_focus_reply(C(), xcb_get_input_focus(C()), nullptr));
}

void SyncAfterQt() {
  if (!C()) return;
  // Qt talks to the server on a connection of its own, whose requests the
  // server takes in no set order with ours: a round trip on it first.
  if (const auto* qt = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
    if (xcb_connection_t* c = qt->connection())
      std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  Sync();
}

// The direct children in stacking order, bottom first, as the server lists them. SiblingAbove and
// TopLevels depend on that order.
std::vector<Window> Children(Window w) {
  std::vector<Window> out;
  if (!C() || !w) return out;
  auto r = R(xcb_query_tree_reply(C(), xcb_query_tree(C(), w), nullptr));
  if (!r) return out;
  const xcb_window_t* ch = xcb_query_tree_children(r.get());
  out.assign(ch, ch + xcb_query_tree_children_length(r.get()));
  return out;
}

// The root window has no parent, so 0 comes back for it as well as for a failed question.
Window Parent(Window w) {
  if (!C() || !w) return 0;
  auto r = R(xcb_query_tree_reply(C(), xcb_query_tree(C(), w), nullptr));
  return r ? r->parent : 0;
}

// The next entry in the bottom-first list is the window directly above. 0 means that w is the
// topmost or is not found.
Window SiblingAbove(Window w) {
  const auto sib = Children(Parent(w));
  auto it = std::find(sib.begin(), sib.end(), w);
  if (it == sib.end() || it + 1 == sib.end()) return 0;
  return *(it + 1);
}

// Lists the programs' windows topmost first, which makes the searches by title and class find the
// upper one of two matches. The window manager's own list runs bottom to top and is turned round;
// without it, the children of the root are taken.
std::vector<Window> TopLevels() {
  std::vector<Window> out;
  if (!C()) return out;
  auto stacking = Cardinals(Root(), Atom("_NET_CLIENT_LIST_STACKING"));
  if (!stacking.empty()) {
    out.assign(stacking.rbegin(), stacking.rend());
    return out;
  }
  const auto kids = Children(Root());
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    // A child of the root may be a frame, in which case the client inside stands for it. A window
    // without WM_STATE anywhere is kept as it is, unless it is only a client leader.
    const Window client = ClientOf(*it, 2);
    if (!client && IsClientLeaderOnly(*it)) continue;
    out.push_back(client ? client : *it);
  }
  return out;
}

// Prefers the UTF-8 title of EWMH and falls back to WM_NAME, whose type tells its encoding: UTF-8
// if so marked, otherwise read as Latin-1. The result is in Windows-1252, and empty when there is
// no title.
std::string Title(Window w) {
  const std::string utf8 = Property(w, Atom("_NET_WM_NAME"));
  if (!utf8.empty()) return win1252::FromUtf8(utf8);
  xcb_atom_t type = 0;
  const std::string name = Property(w, XCB_ATOM_WM_NAME, &type);
  if (type == Atom("UTF8_STRING")) return win1252::FromUtf8(name);
  return Latin1ToAnsi(name);
}

// Takes Windows-1252 and writes both title properties, so that Title and older readers agree as
// far as Latin-1 allows. The euro sign, byte 0x80, is code point 0x20AC: it is kept in
// _NET_WM_NAME and becomes '?' in WM_NAME.
void SetTitle(Window w, const std::string& title) {
  if (!C() || !w) return;
  const std::string utf8 = win1252::ToUtf8(title);
  xcb_change_property(C(), XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                      utf8.size(), utf8.data());
  std::string latin1;
  for (unsigned char ch : title) {
    const char32_t cp = win1252::ToCodePoint(ch);
    latin1 += cp < 256 ? static_cast<char>(cp) : '?';
  }
  xcb_change_property(C(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, latin1.size(),
                      latin1.data());
  xcb_flush(C());
}

// WM_CLASS holds two strings, each ended by a zero byte: instance, then class. From
// "xterm\0XTerm\0" this returns "XTerm"; a value without any zero byte is returned whole.
std::string ClassName(Window w) {
  const std::string v = Property(w, XCB_ATOM_WM_CLASS);
  const size_t nul = v.find('\0');
  if (nul == std::string::npos) return Latin1ToAnsi(v);
  std::string cls = v.substr(nul + 1);
  if (!cls.empty() && cls.back() == '\0') cls.pop_back();
  return Latin1ToAnsi(cls);
}

// Accepts a match with either string of WM_CLASS, instance or class, without regard to case. An
// empty name matches nothing, which FindByClass relies on.
bool ClassMatches(Window w, const std::string& name) {
  const std::string v = Property(w, XCB_ATOM_WM_CLASS);
  if (v.empty() || name.empty()) return false;
  size_t start = 0;
  while (start < v.size()) {
    size_t end = v.find('\0', start);
    if (end == std::string::npos) end = v.size();
    if (win1252::EqualsNoCase(Latin1ToAnsi(v.substr(start, end - start)), name)) return true;
    start = end + 1;
  }
  return false;
}

Window FindByTitle(const std::string& name) {
  // An empty name would otherwise match the first window without a title.
  if (name.empty()) return 0;
  for (Window w : TopLevels())
    if (win1252::EqualsNoCase(Title(w), name)) return w;
  return 0;
}

Window FindByClass(const std::string& name) {
  for (Window w : TopLevels())
    if (ClassMatches(w, name)) return w;
  return 0;
}

// For a window that is gone the server answers with an error, which leaves the reply null.
bool Exists(Window w) {
  if (!C() || !w) return false;
  auto r = R(xcb_get_window_attributes_reply(C(), xcb_get_window_attributes(C(), w), nullptr));
  return r != nullptr;
}

// Viewable means that the window and all its ancestors are mapped; it may still be covered by
// others.
bool Viewable(Window w) {
  if (!C() || !w) return false;
  auto r = R(xcb_get_window_attributes_reply(C(), xcb_get_window_attributes(C(), w), nullptr));
  return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Unlike Viewable, this also holds for a mapped window inside an unmapped parent.
bool Mapped(Window w) {
  if (!C() || !w) return false;
  auto r = R(xcb_get_window_attributes_reply(C(), xcb_get_window_attributes(C(), w), nullptr));
  return r && r->map_state != XCB_MAP_STATE_UNMAPPED;
}

bool OverrideRedirect(Window w) {
  if (!C() || !w) return false;
  auto r = R(xcb_get_window_attributes_reply(C(), xcb_get_window_attributes(C(), w), nullptr));
  return r && r->override_redirect;
}

// Gives the rectangle in root coordinates. The server counts a position from the parent, so the
// parent's origin is added for a window deeper than the root's children. A window 100 wide with a
// border of 2 counts as 104.
std::optional<Rect> Geometry(Window w) {
  if (!C() || !w) return std::nullopt;
  auto g = R(xcb_get_geometry_reply(C(), xcb_get_geometry(C(), w), nullptr));
  if (!g) return std::nullopt;
  // The outer rectangle, border included, as a window's rectangle counts.
  Rect r;
  r.x = g->x;
  r.y = g->y;
  const Window parent = Parent(w);
  if (parent && parent != Root()) {
    auto t = R(
        xcb_translate_coordinates_reply(C(), xcb_translate_coordinates(C(), parent, Root(), 0, 0), nullptr));
    if (t) r.x += t->dst_x, r.y += t->dst_y;
  }
  r.width = g->width + 2 * g->border_width;
  r.height = g->height + 2 * g->border_width;
  return r;
}

std::optional<Rect> WorkArea() {
  if (!C()) return std::nullopt;
  const auto area = Cardinals(Root(), Atom("_NET_WORKAREA"));
  const auto desktop = Cardinals(Root(), Atom("_NET_CURRENT_DESKTOP"));
  // _NET_WORKAREA has four numbers for each desktop, so desktop 1 starts at index 4 and needs at
  // least 8 entries. If the list is missing or too short, the whole root window is the answer.
  const std::size_t at = 4 * (desktop.empty() ? 0 : desktop[0]);
  if (area.size() >= at + 4)
    return Rect{static_cast<int>(area[at]), static_cast<int>(area[at + 1]), static_cast<int>(area[at + 2]),
                static_cast<int>(area[at + 3])};
  return Geometry(Root());
}

namespace {
int BorderWidth(Window w) {
  auto g = R(xcb_get_geometry_reply(C(), xcb_get_geometry(C(), w), nullptr));
  return g ? g->border_width : 0;
}
}  // namespace

// Changes only the values that are given. Position is in root coordinates and size includes the
// border, as Geometry reports them. A framed window is moved by a request to its manager, any
// other one directly.
void MoveResize(Window w, std::optional<int> x, std::optional<int> y, std::optional<int> width,
                std::optional<int> height) {
  if (!C() || !w) return;
  const Window parent = Parent(w);
  if (parent && parent != Root() && Managed(w)) {
    // In a window manager's frame: the manager moves the frame, and takes
    // the position in root coordinates (EWMH's request of a tool, static
    // gravity: the window itself, not its frame, lands at the position).
    constexpr std::uint32_t kStaticGravity = 10, kFromTool = 2u << 12;
    const int border = (width || height) ? 2 * BorderWidth(w) : 0;
    // Bits 8 to 11 say which of x, y, width and height are present. With x and width alone the
    // flags are 10 + 0x2000 + 0x100 + 0x400 = 0x250A.
    std::uint32_t flags = kStaticGravity | kFromTool;
    std::uint32_t values[4] = {};
    const std::optional<int> asked[4] = {
        x, y, width ? std::optional(std::max(1, *width - border)) : std::nullopt,
        height ? std::optional(std::max(1, *height - border)) : std::nullopt};
    for (int i = 0; i < 4; ++i)
      if (asked[i]) flags |= 1u << (8 + i), values[i] = static_cast<std::uint32_t>(*asked[i]);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = Atom("_NET_MOVERESIZE_WINDOW");
    ev.data.data32[0] = flags;
    for (int i = 0; i < 4; ++i) ev.data.data32[1 + i] = values[i];
    xcb_send_event(C(), 0, Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(C());
    return;
  }
  // Positions are asked in root coordinates; the request is relative to
  // the parent.
  int dx = 0, dy = 0;
  if (parent && parent != Root()) {
    auto t = R(
        xcb_translate_coordinates_reply(C(), xcb_translate_coordinates(C(), parent, Root(), 0, 0), nullptr));
    if (t) dx = t->dst_x, dy = t->dst_y;
  }
  // The server's size leaves out the border: an asked width of 100 with a border of 2 becomes 96.
  // It refuses a size of 0, hence the lower limit of 1 below.
  const int border = (width || height) ? 2 * BorderWidth(w) : 0;
  std::uint16_t mask = 0;
  // The server reads the values packed, without gaps, in the order of the mask bits. The four
  // steps below must therefore stay in the order x, y, width, height.
  std::uint32_t values[4];
  int n = 0;
  if (x) mask |= XCB_CONFIG_WINDOW_X, values[n++] = static_cast<std::uint32_t>(*x - dx);
  if (y) mask |= XCB_CONFIG_WINDOW_Y, values[n++] = static_cast<std::uint32_t>(*y - dy);
  if (width)
    mask |= XCB_CONFIG_WINDOW_WIDTH, values[n++] = static_cast<std::uint32_t>(std::max(1, *width - border));
  if (height)
    mask |= XCB_CONFIG_WINDOW_HEIGHT, values[n++] = static_cast<std::uint32_t>(std::max(1, *height - border));
  if (mask) xcb_configure_window(C(), w, mask, values);
  xcb_flush(C());
}

Window TransientFor(Window w) {
  const auto v = Cardinals(w, XCB_ATOM_WM_TRANSIENT_FOR);
  return v.empty() ? 0 : v[0];
}

Window ActiveWindow() {
  // The property is kept by the window manager, so without one there is no active window to
  // report; InputFocus answers from the server instead.
  if (!C() || !WindowManagerRuns()) return 0;
  const auto v = Cardinals(Root(), Atom("_NET_ACTIVE_WINDOW"));
  return v.empty() ? 0 : v[0];
}

// A state of 0 is withdrawn and does not count; normal (1) and iconic (3) do, so a minimized
// window is still managed.
bool Managed(Window w) {
  if (!C() || !w || !WindowManagerRuns()) return false;
  const auto st = Cardinals(w, Atom("WM_STATE"));
  return !st.empty() && st[0] != 0;
}

std::optional<Rect> RequestedPosition(Window w) {
  // flags, then the position and size fields that ICCCM keeps for the
  // program's request.
  const auto hints = Cardinals(w, XCB_ATOM_WM_NORMAL_HINTS);
  constexpr std::uint32_t kUSPosition = 1, kPPosition = 4;
  // Either flag will do: 1 for a position the user chose, 4 for one the program chose. Three items
  // are needed because x and y follow the flags; they are signed, as a window may start left of or
  // above the screen.
  if (hints.size() < 3 || !(hints[0] & (kUSPosition | kPPosition))) return std::nullopt;
  Rect r;
  r.x = static_cast<std::int32_t>(hints[1]);
  r.y = static_cast<std::int32_t>(hints[2]);
  return r;
}

void Withdraw(Window w) {
  if (!C() || !w) return;
  xcb_unmap_window(C(), w);
  // The synthetic UnmapNotify tells the manager even when the window was
  // not mapped (iconic).
  xcb_unmap_notify_event_t ev{};
  ev.response_type = XCB_UNMAP_NOTIFY;
  // ICCCM wants this event sent to the root window and naming it as the event window, with the
  // withdrawn window in its own field.
  ev.event = Root();
  ev.window = w;
  ev.from_configure = 0;
  xcb_send_event(C(), 0, Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(C());
}

// Either sign is enough: the iconic state 3 in WM_STATE, or the hidden mark in _NET_WM_STATE.
bool IsMinimized(Window w) {
  const auto st = Cardinals(w, Atom("WM_STATE"));
  if (!st.empty() && st[0] == 3) return true;
  const auto net = Cardinals(w, Atom("_NET_WM_STATE"));
  return std::find(net.begin(), net.end(), Atom("_NET_WM_STATE_HIDDEN")) != net.end();
}

// Both directions are required, so a window stretched only in height or only in width is not
// maximized.
bool IsMaximized(Window w) {
  const auto net = Cardinals(w, Atom("_NET_WM_STATE"));
  auto has = [&](const char* a) { return std::find(net.begin(), net.end(), Atom(a)) != net.end(); };
  return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

void Restore(Window w) {
  if (!C() || !w) return;
  xcb_map_window(C(), w);
  if (WindowManagerRuns()) {
    // The 2 marks the request as coming from a pager or similar tool acting for the user, not from
    // an ordinary application.
    ClientMessage(w, Atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME, 0, Root(),
                  XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  } else {
    // Without a window manager nobody else keeps the state.
    const std::uint32_t normal[2] = {1, 0};
    xcb_change_property(C(), XCB_PROP_MODE_REPLACE, w, Atom("WM_STATE"), Atom("WM_STATE"), 32, 2, normal);
  }
  xcb_flush(C());
}

void SetMapped(Window w, bool mapped) {
  if (!C() || !w) return;
  mapped ? xcb_map_window(C(), w) : xcb_unmap_window(C(), w);
  xcb_flush(C());
}

// The first number of the message adds the state (1) or removes it (0). Setting it also raises the
// window at once; taking it away leaves the window where it is in the stack.
void SetAbove(Window w, bool above) {
  if (!C() || !w) return;
  ClientMessage(w, Atom("_NET_WM_STATE"), above ? 1 : 0, Atom("_NET_WM_STATE_ABOVE"), 0, Root(),
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  if (above) {
    const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(C(), w, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
  }
  xcb_flush(C());
}

// Only a request to the window manager: no window is unmapped here.
void ShowDesktop(bool show) {
  if (!C()) return;
  ClientMessage(Root(), Atom("_NET_SHOWING_DESKTOP"), show ? 1 : 0, 0, 0, Root(),
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  xcb_flush(C());
}

// Asks the program to close the window, as a click on its close button does. True means that the
// server accepted the message, not that the window has closed; the program may ask its user first
// or refuse.
bool PostClose(Window w) {
  if (!C() || !w || !Exists(w)) return false;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = w;
  ev.type = Atom("WM_PROTOCOLS");
  ev.data.data32[0] = Atom("WM_DELETE_WINDOW");
  ev.data.data32[1] = XCB_CURRENT_TIME;
  // The checked form waits for the server's verdict, so a window that vanished after the Exists
  // test is still reported as false.
  xcb_void_cookie_t ck =
      xcb_send_event_checked(C(), 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  xcb_generic_error_t* err = xcb_request_check(C(), ck);
  if (err) {
    std::free(err);
    return false;
  }
  return true;
}

// Finds the process behind a window, or 0. The server's own record through the X-Resource
// extension comes first, as it does not depend on what the client wrote in its properties.
int OwnerPid(Window w) {
  if (!C() || !w) return 0;
  // The server knows the local client's process.
  xcb_res_client_id_spec_t wanted{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  auto r = R(xcb_res_query_client_ids_reply(C(), xcb_res_query_client_ids(C(), 1, &wanted), nullptr));
  if (r) {
    for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
      // The answer's first member is the client id it describes.
      xcb_res_client_id_spec_t answered;
      std::memcpy(&answered, it.data, sizeof answered);
      if (answered.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID &&
          xcb_res_client_id_value_value_length(it.data) > 0)
        return static_cast<int>(*xcb_res_client_id_value_value(it.data));
    }
  }
  // Otherwise the client's own word, when it runs on this machine.
  char host[256] = {0};
  ::gethostname(host, sizeof host - 1);
  // A process number has meaning only on the machine that gave it, so the client's machine name
  // must equal this one's exactly.
  if (Property(w, XCB_ATOM_WM_CLIENT_MACHINE) != host) return 0;
  const auto pid = Cardinals(w, Atom("_NET_WM_PID"));
  return pid.empty() ? 0 : static_cast<int>(pid[0]);
}

// Puts w into another window, or back on the root when parent is 0. x and y count from the new
// parent's corner, and false means that the server refused.
bool Reparent(Window w, Window parent, int x, int y) {
  if (!C() || !w) return false;
  xcb_void_cookie_t ck = xcb_reparent_window_checked(
      C(), w, parent ? parent : Root(), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  xcb_generic_error_t* err = xcb_request_check(C(), ck);
  if (err) {
    std::free(err);
    return false;
  }
  return true;
}

Window InputFocus() {
  if (!C()) return 0;
  auto r = R(xcb_get_input_focus_reply(C(), xcb_get_input_focus(C()), nullptr));
  // PointerRoot is a special value, not a window: the keyboard then follows the pointer, and the
  // root window stands for that. With no focus at all the server's answer is 0, which is passed on
  // below.
  if (!r || r->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return r ? Root() : 0;
  return r->focus;
}

bool Focus(Window w) {
  // The server refuses the focus to a window that is not viewable. The window may still be hidden
  // between this test and the request, so the request's own error is checked too.
  if (!C() || !w || !Viewable(w)) return false;
  // The current time: a time stamp of ours could be older than the last
  // change of focus, and the server would then pass over the request.
  xcb_void_cookie_t ck = xcb_set_input_focus_checked(C(), XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
  xcb_generic_error_t* err = xcb_request_check(C(), ck);
  if (err) {
    std::free(err);
    return false;
  }
  return true;
}

// A window counts as inside itself. The test for equality comes before the one for the root, so
// the root is accepted as an ancestor; the limit of 64 steps bounds the number of questions to the
// server.
bool Inside(Window w, Window ancestor) {
  if (!C() || !w || !ancestor) return false;
  for (int depth = 0; w && depth < 64; ++depth) {
    if (w == ancestor) return true;
    if (w == Root()) return false;
    w = Parent(w);
  }
  return false;
}

// Gives the pointer's place in root coordinates; x and y are left untouched when false is
// returned.
bool Pointer(int& x, int& y) {
  if (!C()) return false;
  auto r = R(xcb_query_pointer_reply(C(), xcb_query_pointer(C(), Root()), nullptr));
  if (!r) return false;
  x = r->root_x;
  y = r->root_y;
  return true;
}

// Finds the innermost mapped window at a point in root coordinates. Each step asks which child of
// the current window holds the point, and stops where none does. A point over the bare root gives
// 0.
Window WindowAt(int x, int y) {
  if (!C()) return 0;
  Window current = Root();
  while (true) {
    auto t = R(xcb_translate_coordinates_reply(
        C(),
        xcb_translate_coordinates(C(), Root(), current, static_cast<std::int16_t>(x),
                                  static_cast<std::int16_t>(y)),
        nullptr));
    if (!t || t->child == XCB_WINDOW_NONE) break;
    current = t->child;
  }
  return current == Root() ? 0 : current;
}

}  // namespace x11
