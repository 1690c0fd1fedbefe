/*
 * Turns a path into message text by two routes. Text already in drive or share form is only
 * tidied, while the rest is made native and tried as a drive, then a share, then a plain absolute
 * path. Rebuilding from components loses a final separator, so both entry points restore it.
 */
#include "core/files/shown_path.h"

#include <filesystem>

#include "core/files/os_path.h"

namespace ospath {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The components of `rest` as "\" and each one; ".." at the root stays at
// the root.
std::string BelowRootShown(std::string_view rest) {
  std::string out;
  for (const std::string& part : PartsBelowRoot(rest)) {
    out += '\\';
    out += part;
  }
  return out;
}

}  // namespace

std::string ShownPath(std::string_view path) {
  if (path.empty()) return std::string();
  const bool trail = IsSeparator(path.back());
  std::string shown;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    // Already the control room's form.
    shown = std::string(path.substr(0, 2)) + BelowRootShown(path.substr(2));
    // "C:" and "C:\" leave no components, so both end as "C:\" here.
    if (shown.size() == 2) shown += '\\';
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // BelowRootShown supplies one "\" before the server name; this adds the second:
    // "//PC1/Ostrevo" becomes "\\PC1\Ostrevo".
    shown = "\\" + BelowRootShown(path.substr(2));
  } else {
    shown = ShownNativePath(NativeAsWritten(path));
  }
  if (trail && shown.back() != '\\') shown += '\\';
  return shown;
}

std::string ShownNativePath(std::string_view nativePath) {
  if (nativePath.empty()) return std::string();
  std::error_code ec;
  std::filesystem::path native(nativePath);
  if (native.is_relative()) native = std::filesystem::absolute(native, ec);
  const std::string normal = native.lexically_normal().string();
  std::string shown = DriveOf(normal);
  if (shown.empty()) shown = UncOf(normal);
  if (shown.empty()) shown = BelowRootShown(SuiteText(normal));
  // "/" has no components, so it shows as "\".
  if (shown.empty()) shown = "\\";
  if (nativePath.back() == '/' && shown.back() != '\\') shown += '\\';
  return shown;
}

}  // namespace ospath
