#pragma once

#include <QString>

namespace shell {

// Names of the single-instance objects. Each carries the base name
// ("morvane_single_instance_semaphore", "morvane_single_instance_memory",
// "MorvaneUniqueServer") followed by "_" and a scope: 16 hexadecimal digits of
// the SHA-256 of the user's configuration folder (XDG_CONFIG_HOME or
// ~/.config). Two users, or two test runs with their own XDG_CONFIG_HOME,
// therefore never meet; one user's launches always do.
struct SingleInstanceNames {
    QString semaphoreKey;
    QString memoryKey;
    QString serverName;

    static SingleInstanceNames forScope(const QString& scope);
    // The scope of the current user's configuration folder.
    static SingleInstanceNames forCurrentUser();
    static QString scopeOf(const QString& configFolder);
};

}  // namespace shell
