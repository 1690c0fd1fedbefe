#pragma once
// File primitives shared by the renaming and the shell file operation:
// native paths, no suite texts.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace shellfs {

// Creates every missing folder of a native path; true when it is a folder.
bool MakeFolders(const std::string& nativeDir);

// Renames without ever replacing an existing target.  errno is left set
// on failure (EEXIST for a target in the way, EXDEV across file systems).
bool RenameNoReplace(const std::string& from, const std::string& to);

// Renames (or moves) the entry at the native path `from` to the name
// `name` (a suite text of one component) in the native folder `folder`,
// where one spelling names one entry: the name reaches the entry of the
// folder that already holds it in any case or in Windows-1252 bytes
// (ospath::FolderNames).  That entry in the way refuses the rename (errno
// EEXIST), or, with `overwrite`, is replaced, keeping its own name; the
// entry itself (a name that differs only in case or in its bytes) takes
// the name as written.  The lost spelling of an entry beside it is that
// entry's, in the way (EEXIST).  `landed` receives the native path the
// entry has, or would have, in the folder; errno EXDEV tells a move to
// another file system, which the caller may make by copying to `landed`.
bool RenameInto(const std::string& from, const std::string& folder, std::string_view name, bool overwrite,
                std::string& landed);

// The native folder and the last name (as written) of a suite path: the
// folder resolved as every suite path is, the working folder for a bare
// name; the folder is "" when it does not resolve.
std::pair<std::string, std::string_view> FolderAndName(std::string_view suitePath);

// Copies a regular file with its permission bits and modification time.
// The bytes go to a temporary file beside the target, which then takes the
// target's name: replacing it only when `overwrite`, so a failed or
// cancelled copy never leaves half a file.  `progress` receives the bytes
// copied so far and answers false to cancel.  `made`, where given,
// receives what the copy is (its device and inode), so that the caller
// knows it from a file put there by another.
bool CopyFile(const std::string& from, const std::string& to, bool overwrite,
              const std::function<bool(long long)>& progress = {}, struct stat* made = nullptr);

// The folder part of a native path ("" for a bare name).
std::string Parent(const std::string& native);
// The last part of a native path.
std::string BaseName(const std::string& native);

}  // namespace shellfs
