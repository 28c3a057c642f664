#pragma once

#include <functional>

#include <QtCore/QtGlobal>

class QCoreApplication;

// Observing a launched program from a test: bounded waits that keep the
// test's own event loop turning, and the loopback ports it listens on.
namespace shell::testing {

// The test program's QCoreApplication, made on first use and kept for the
// program's life (the program's own sandboxes and probes need an event loop).
QCoreApplication* ensureCoreApplication();

// Turns the event loop until `condition` holds or `boundMs` passes;
// whether it held.
bool waitWhilePumping(const std::function<bool()>& condition, int boundMs);

// A loopback TCP port nobody listens on right now (bound and released at
// once); 0 when none could be had.
quint16 freeTcpPort();

// Whether something listens on TCP `port`, read from the kernel's socket
// tables without connecting (a receiver would take a connection for a
// phone).
bool tcpPortListening(quint16 port);

}  // namespace shell::testing
