#pragma once

#include <string>

// Folders and files that only the current user can reach: runtime sockets,
// logs and other files that must not be read, replaced or redirected by
// another user on the same machine.
//
// A private folder is a real directory (not a symbolic link) owned by the
// effective user with no group or other access. It is created with mode 0700
// when missing and refused, never repaired, when it exists in another form.
// Threads: no shared state; callable from any thread.
namespace platform {

// True when `path` is (now) a private folder of this user.
bool ensurePrivateFolder(const std::string& path);

// True when `path` already is a private folder of this user.
bool isPrivateFolder(const std::string& path);

// <temporary folder>/morvane-<effective uid>, created when missing: the
// temporary folder is $TMPDIR when it names an absolute path, else /tmp.
// Empty when the folder cannot be made private.
std::string privateTemporaryFolder();

// Opens the file `name` (a bare file name) inside the private folder
// `folder` without following a symbolic link in either, creating it with
// mode 0600 when `flags` holds O_CREAT. O_CLOEXEC and O_NOFOLLOW are always
// added. An existing file must be a regular file owned by this user.
// Returns the descriptor, or -1 with errno set (ENOTDIR/EPERM for a folder
// that is not private, ELOOP for a link, EPERM for a foreign file).
int openInPrivateFolder(const std::string& folder, const std::string& name, int flags);

}  // namespace platform
