/*
 * Holds the shared values as function-local statics, built on first use and returned by reference,
 * so callers read and change one object in place. The Android download address is the exception:
 * it goes in and out by value under a mutex, because a QString must not be read while another
 * thread assigns it.
 */
#include "shell/hub/ProcessValues.h"

#include <mutex>

SettingsValues& processSettings() {
    static SettingsValues values;
    return values;
}

SignedInAccount& signedInAccount() {
    static SignedInAccount account;
    return account;
}

SupportContact& supportContact() {
    static SupportContact contact;
    return contact;
}

std::atomic<bool>& accountSignedIn() {
    static std::atomic<bool> flag{false};
    return flag;
}

QString& webLanguageCode() {
    static QString code = QStringLiteral("en");
    return code;
}

bool& shutdownInProgress() {
    static bool flag = false;
    return flag;
}

bool& mainPopupOpen() {
    static bool flag = false;
    return flag;
}

bool& castClosedByUser() {
    static bool flag = false;
    return flag;
}

QSettings*& appSettings() {
    static QSettings* settings = nullptr;
    return settings;
}

namespace {
std::mutex appDownloadUrlMutex;
QString appDownloadUrl;  // Guarded by appDownloadUrlMutex.
}  // namespace

QString androidAppDownloadUrl() {
    const std::lock_guard<std::mutex> lock(appDownloadUrlMutex);
    // The returned copy is made before the lock is released.
    return appDownloadUrl;
}

void setAndroidAppDownloadUrl(const QString& url) {
    const std::lock_guard<std::mutex> lock(appDownloadUrlMutex);
    appDownloadUrl = url;
}
