#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// Result of one hand-over attempt (values fixed: 0 to 3).
enum class LaunchHandOver {
    NotConnected = 0,  // no server within 300 ms
    Active = 1,        // the running instance took the request
    ShuttingDown = 2,  // the running instance is in its final shutdown
    NoAnswer = 3,      // short write, no reply within 500 ms, or another reply
};

// Connects to the running instance's server, writes the request for the
// paths and reads its reply. Blocks for at most about 1.3 s. GUI thread of a
// launch that is not (yet) primary.
LaunchHandOver sendSingleInstanceRequest(const QString& serverName, const QStringList& filePaths);

}  // namespace shell
