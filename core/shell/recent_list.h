#pragma once
// The desktop's list of recently used documents (recently-used.xbel), as
// other programs share it: read as XML, and changed only where a
// document's own entry is, every other byte left as it was.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace recentlist {

// True when two "file:" addresses name the same file: the scheme in any
// letter case, no host or "localhost", and the same path once every
// "%XX" is undone (in either letter case) and the "." and ".." segments
// resolved; an escaped "/" or NUL names no file.  Anything else is
// compared as it stands.
bool SameFileUri(std::string_view a, std::string_view b);

// The list with every top-level bookmark of the document (by its address,
// as SameFileUri compares it) taken out, and `entry` put in at its end,
// before the closing tag of its root.  A bookmark that stands alone on
// its lines goes with the indent and line break around it.  The prefixes
// the entry uses (prefix, namespace) that the root does not declare alike
// are declared on the entry's own first tag.  No value when
// the text is not a well-formed list (not XML, not an "xbel" root, not
// UTF-8, or the document's bookmark coming from an entity), or when the
// list with the entry would not be one a reader minding namespaces takes:
// such a list is never rewritten.
std::optional<std::string> PutBookmark(std::string_view xbel, std::string_view href, std::string_view entry,
                                       const std::vector<std::pair<std::string, std::string>>& prefixes = {});

}  // namespace recentlist
