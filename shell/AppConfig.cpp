/*
 * Turns the INI file into an AppConfig in one pass. load() starts from the struct's defaults and
 * replaces a checked field only when its value passes, so one bad entry costs that entry and
 * leaves the others in force. A missing, unreadable or malformed file returns the untouched
 * defaults, with loaded still false. load() returns a new object and does not touch the one behind
 * appConfig(); the caller has to assign the result there.
 */
#include "shell/AppConfig.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include "shell/service/ServiceAddress.h"

namespace shell {
namespace {

// An absolute origin or base address by the service address rule (https,
// or http on a loopback host), without query or fragment; anything else is
// refused.
bool isAcceptableServiceAddress(const QString& text) {
    // Strict parsing rejects malformed text instead of repairing it, so what is checked here is
    // what was written.
    const QUrl url(text, QUrl::StrictMode);
    return isAllowedServiceUrl(url) && !url.hasQuery() && !url.hasFragment();
}

// A port value from the file: the default when absent, else 0..65535 (0: any
// free port, for isolated runs).
quint16 readPort(const QSettings& file, const QString& key, quint16 fallback) {
    const QVariant value = file.value(key);
    // Only an absent key is silent. A key written with nothing after the equals sign is present,
    // fails the number parse below and is logged.
    if (!value.isValid()) {
        return fallback;
    }
    bool ok = false;
    const uint port = value.toString().trimmed().toUInt(&ok);
    // The range is checked before narrowing: 65536 cast to quint16 would become 0, which means any
    // free port. A negative number already fails toUInt().
    if (!ok || port > 65535) {
        qWarning().noquote() << "[shell/config]" << key << "ignored: not a port number 0..65535";
        return fallback;
    }
    return static_cast<quint16>(port);
}

}  // namespace

QString AppConfig::defaultPath(const QString& applicationFolder) {
    const QString fromEnvironment = qEnvironmentVariable("OZRACAST_CONFIG");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QDir(applicationFolder).filePath(QStringLiteral("ozracast.conf"));
}

AppConfig AppConfig::load(const QString& path) {
    AppConfig config;
    const QFileInfo info(path);
    // Absence is a normal way to run and logged as information; a path that exists but is a folder
    // or unreadable gets a warning below.
    if (!info.exists()) {
        qInfo().noquote() << QStringLiteral(
                                 "[shell/config] no configuration file at %1; account "
                                 "service and web links are off")
                                 .arg(path);
        return config;
    }
    if (!info.isFile() || !info.isReadable()) {
        qWarning().noquote() << "[shell/config] configuration file" << path
                             << "cannot be read; account service and web links are off";
        return config;
    }
    QSettings file(path, QSettings::IniFormat);
    const QString baseUrl =
        file.value(QStringLiteral("AccountService/baseUrl")).toString().trimmed();
    // Not trimmed, unlike the values around it: spaces that are part of the value count towards
    // its required length.
    const QString suffix = file.value(QStringLiteral("AccountService/signingSuffix")).toString();
    const QString origin = file.value(QStringLiteral("WebSite/origin")).toString().trimmed();
    const QString manualCheck =
        file.value(QStringLiteral("Update/manualUpdateCheckUrl")).toString().trimmed();
    const QString signingKey =
        file.value(QStringLiteral("Update/installerSigningKey")).toString().trimmed();
    // Checked while the values read so far are only in locals, so a format error cannot leave a
    // half-filled configuration.
    if (file.status() != QSettings::NoError) {
        qWarning().noquote() << "[shell/config] configuration file" << path
                             << "has a format error; account service and web links are off";
        return config;
    }
    config.sourcePath = path;
    // Means that the file was read, not that each value was accepted; the checks below may still
    // ignore some.
    config.loaded = true;
    config.installerSigningKey = signingKey;
    const QString discovery =
        file.value(QStringLiteral("Receivers/discovery")).toString().trimmed().toLower();
    // Only "false" and "0", in any letter case, switch the beacon off. An absent or empty value,
    // or a word such as "no", leaves it on.
    config.discoveryEnabled =
        discovery != QLatin1String("false") && discovery != QLatin1String("0");
    // Passing the field's current value as the fallback keeps the default ports in one place, the
    // struct.
    config.androidVideoPort =
        readPort(file, QStringLiteral("Receivers/androidVideoPort"), config.androidVideoPort);
    config.androidAudioPort =
        readPort(file, QStringLiteral("Receivers/androidAudioPort"), config.androidAudioPort);
    config.discoveryHttpPort =
        readPort(file, QStringLiteral("Receivers/discoveryHttpPort"), config.discoveryHttpPort);
    config.appleCableCompanion =
        file.value(QStringLiteral("Receivers/appleCableCompanion")).toString().trimmed();
    config.airplayServerPort =
        readPort(file, QStringLiteral("Receivers/airplayServerPort"), config.airplayServerPort);
    config.airplayMirrorPort =
        readPort(file, QStringLiteral("Receivers/airplayMirrorPort"), config.airplayMirrorPort);
    config.airplayTimingPort =
        readPort(file, QStringLiteral("Receivers/airplayTimingPort"), config.airplayTimingPort);
    config.airplayAudioControlPort = readPort(
        file, QStringLiteral("Receivers/airplayAudioControlPort"), config.airplayAudioControlPort);
    config.airplayAudioDataPort = readPort(file, QStringLiteral("Receivers/airplayAudioDataPort"),
                                           config.airplayAudioDataPort);
    const QVariant idle = file.value(QStringLiteral("Receivers/airplayIdleSeconds"));
    if (idle.isValid()) {
        bool ok = false;
        const int seconds = idle.toString().trimmed().toInt(&ok);
        // "0", "3601" and "30s" are all refused, which leaves the default of 30 in place.
        if (ok && seconds >= 1 && seconds <= 3600) {
            config.airplayIdleSeconds = seconds;
        } else {
            qWarning().noquote()
                << "[shell/config] Receivers/airplayIdleSeconds ignored: not a number 1..3600";
        }
    }
    // An empty address is the ordinary way to switch a feature off, so it is skipped without a
    // warning; the same holds for the values below.
    if (!baseUrl.isEmpty()) {
        if (isAcceptableServiceAddress(baseUrl)) {
            config.accountServiceBaseUrl = baseUrl;
        } else {
            qWarning().noquote() << "[shell/config] AccountService/baseUrl ignored: not an https "
                                    "(or loopback http) address without user, query or "
                                    "fragment";
        }
    }
    if (!suffix.isEmpty()) {
        // A refused suffix also turns the account service off, even with a valid base address,
        // because accountServiceConfigured() needs both.
        if (suffix.size() == kSigningSuffixLength) {
            config.requestSigningSuffix = suffix;
        } else {
            qWarning().noquote() << "[shell/config] AccountService/signingSuffix ignored: it must "
                                    "have exactly 24 characters";
        }
    }
    if (!origin.isEmpty()) {
        const QString originPath = QUrl(origin).path();
        if (isAcceptableServiceAddress(origin) &&
            (originPath.isEmpty() || originPath == QLatin1String("/"))) {
            config.webSiteOrigin = origin;
            // Stores the origin without its closing slash, so both accepted spellings give the
            // same string.
            while (config.webSiteOrigin.endsWith(QLatin1Char('/'))) {
                config.webSiteOrigin.chop(1);
            }
        } else {
            qWarning().noquote() << "[shell/config] WebSite/origin ignored: not an https (or "
                                    "loopback http) origin";
        }
    }
    if (!manualCheck.isEmpty()) {
        if (isAcceptableServiceAddress(manualCheck)) {
            config.manualUpdateCheckUrl = manualCheck;
        } else {
            qWarning().noquote() << "[shell/config] Update/manualUpdateCheckUrl ignored: not an "
                                    "https (or loopback http) address without user, query or "
                                    "fragment";
        }
    }
    // The summary gives states instead of the configured values. Passing all three texts to one
    // arg() call matters: a "%2" inside the path is then not taken for a placeholder.
    qInfo().noquote() << QStringLiteral(
                             "[shell/config] configuration read from %1; account "
                             "service %2; web site %3")
                             .arg(path,
                                  config.accountServiceConfigured() ? QStringLiteral("configured")
                                                                    : QStringLiteral("off"),
                                  config.webSiteOrigin.isEmpty() ? QStringLiteral("off")
                                                                 : QStringLiteral("configured"));
    return config;
}

AppConfig& appConfig() {
    // Built on the first call, which C++ makes thread-safe. Later writes through the reference
    // have no lock, so the loaded configuration must be assigned before other threads read it.
    static AppConfig config;
    return config;
}

}  // namespace shell
