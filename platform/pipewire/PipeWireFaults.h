#pragma once

// Test seam of the PipeWire layer: the next `count` calls of an operation in
// this process fail with `error` (a positive errno value) before they reach
// the daemon. The layer's callers see the same result a refusing daemon
// would give them.
//
// Threads: any thread.
namespace platform::pipewire {

enum class Operation {
    Connect = 1,  // Connection::open
    Publish,      // publishing a node (camera, microphone or speaker)
    Rename,       // giving a published node another description
};

void injectFailures(Operation operation, int error, int count);
// 0, or the injected error (and one injected failure fewer).
int takeInjectedFailure(Operation operation);

}  // namespace platform::pipewire
