#pragma once

#include <string>

namespace platform {

// Where the named pipes and instance locks of one user live:
// $XDG_RUNTIME_DIR/morvane/ when that variable names a folder of ours,
// otherwise /tmp/morvane-<uid>/. The folder is created with mode 0700 and is
// refused when it belongs to another user, is a symbolic link or is open to
// group or others.
enum class PipePathError {
    None = 0,
    BadName,       // empty, too long, or holds '/', NUL or is "." / ".."
    NoRuntimeDir,  // the private folder cannot be created or is not private
};

struct PipePathResult {
    std::string path;
    PipePathError error = PipePathError::None;
};

// The private folder, created when missing.
PipePathResult pipeRuntimeDirectory();

// The socket path of a bare pipe name ("morvanednsresponder" ->
// <folder>/morvanednsresponder.sock). The name must fit a socket address.
PipePathResult pipeSocketPath(const std::string& name);

// The path of an instance lock file (<folder>/<name>.lock).
PipePathResult instanceLockPath(const std::string& name);

}  // namespace platform
