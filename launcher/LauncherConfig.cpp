/*
 * Locates the configuration file and reads the installer signing key from it; each way of ending
 * up without a key writes its own log line, so the log tells them apart.
 */
#include "launcher/LauncherConfig.h"

#include <QFileInfo>
#include <QSettings>
#include <QString>

#include "launcher/LauncherLog.h"

namespace launcher {

std::string configurationPath(const std::string& programFolder) {
    const QString fromEnvironment = qEnvironmentVariable("OZRACAST_CONFIG");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment.toStdString();
    }
    return programFolder + "/ozracast.conf";
}

std::optional<platform::SigningPublicKey> readInstallerSigningKey(const std::string& configPath) {
    const QString path = QString::fromStdString(configPath);
    // QSettings treats a missing file as an empty one, so without this test a wrong path would be
    // logged as a missing key.
    if (!QFileInfo(path).isFile()) {
        launcherLog("No configuration at " + configPath + "; installers cannot be verified");
        return std::nullopt;
    }
    const QSettings file(path, QSettings::IniFormat);
    // An absent entry converts to an empty string, so it is handled like an empty one.
    const std::string value =
        file.value(QStringLiteral("Update/installerSigningKey")).toString().toStdString();
    if (value.empty()) {
        launcherLog("No installer signing key configured; installers cannot be verified");
        return std::nullopt;
    }
    std::optional<platform::SigningPublicKey> key = platform::parseSigningPublicKey(value);
    if (!key) {
        launcherLog("Installer signing key ignored: not the base64 of a 32-byte Ed25519 key");
    }
    return key;
}

}  // namespace launcher
