#pragma once
// File primitives shared by the renaming and the shell file operation:
// native paths, no suite texts.
#include <functional>
#include <string>

namespace shellfs {

// Creates every missing folder of a native path; true when it is a folder.
bool MakeFolders(const std::string& nativeDir);

// Renames without ever replacing an existing target.  errno is left set
// on failure (EEXIST for a target in the way, EXDEV across file systems).
bool RenameNoReplace(const std::string& from, const std::string& to);

// Copies a regular file with its permission bits and modification time.
// The bytes go to a temporary file beside the target, which then takes the
// target's name: replacing it only when `overwrite`, so a failed or
// cancelled copy never leaves half a file.  `progress` receives the bytes
// copied so far and answers false to cancel.
bool CopyFile(const std::string& from, const std::string& to, bool overwrite,
              const std::function<bool(long long)>& progress = {});

// The folder part of a native path ("" for a bare name).
std::string Parent(const std::string& native);
// The last part of a native path.
std::string BaseName(const std::string& native);

}  // namespace shellfs
