#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

#include "shell/service/ReplyBodyCap.h"

class QNetworkReply;

// The signed-in user: announces the loaded account to the windows that show
// it, keeps the avatar picture in a per-user file cache, fetches a new one
// when the account names one, and clears the account at log-out. The
// account strings themselves are process-wide (signedInAccount()); the
// sign-in fills them and the settings file keeps them between runs.
//
// Avatar cache: "<cache folder>/avatar_<sha256>.png", the cache folder being
// "avatar-cache" in the writable AppLocalDataLocation, and <sha256> the
// lower-case hex SHA-256 of the avatar address with surrounding white space
// removed (UTF-8). Pictures are stored at most 512 x 512 (scaled to fit,
// aspect kept) and replaced atomically; nothing deletes a cache file.
//
// The avatar download: http or https only, a 10 s transfer time-out and
// 30 s for the whole download, redirects only to equally safe addresses,
// and no more than 10485760 body bytes: a larger body is abandoned as soon
// as its length or the bytes received pass the limit. A reply that arrives
// after the avatar address changed (a newer download, a log-out) is
// dropped. Failures are silent: the avatar on screen stays the cached or
// the default one.
//
// Threads: GUI thread; only the picture's decoding and saving run as a task
// on the global thread pool, on copies, and hand their result back queued.
class OzraUser : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kAvatarBodyLimitBytes = shell::ReplyBodyCap::kPictureCapBytes;
    static constexpr int kAvatarSidePixels = 512;
    static constexpr int kAvatarTransferTimeoutMs = 10000;

    explicit OzraUser(QObject* parent = nullptr);
    ~OzraUser() override;

    // The cache file of `avatarUrl`; empty for a blank address or when the
    // platform gives no writable folder.
    QString avatarCachePath(const QString& avatarUrl) const;
    // "avatar_<sha256 of the trimmed address>.png"; empty for a blank one.
    static QString avatarFileNameFor(const QString& avatarUrl);
    // Replaces the cache folder (tests); empty: the platform's.
    void setAvatarCacheFolder(const QString& folder) { cacheFolderOverride_ = folder; }

    // Points cachedAvatarPath() at the cache file of the stored avatar
    // address when that file holds a picture (true); otherwise clears it.
    bool loadCachedAvatar();
    // The local file shown as the avatar; empty: the default avatar.
    QString cachedAvatarPath() const { return cachedAvatarPath_; }

    // The sign-in has filled the account strings: the account is loaded
    // (the signed-in flag set) and announced with updateUsberBtnAvtarSig,
    // whose receiver saves the account, shows it and starts the casts.
    void loadSignedInAccount();
    // Shows the cached avatar at once and fetches the current one (each
    // time a signed-in account's data has been loaded). Returns at once.
    void downloadAvatar();
    // Aborts the pending avatar download (no signal follows it) and clears
    // every account string, the cached avatar path and the signed-in flag.
    void clearAccount();
    // The log-out's name for clearAccount().
    void abortAvatarDownload() { clearAccount(); }
    bool avatarDownloadPending() const { return !pendingAvatar_.isNull(); }

signals:
    // The user asked to log out.
    void userExpiredSig();
    // The signed-in account's data is loaded; true: show the default avatar
    // unless a cached avatar file exists.
    void updateUsberBtnAvtarSig(bool isAvtarEmpty);
    // The account panel reloads its avatar and texts; true: default avatar.
    void updateUserInfoSig(bool isEmptyAvtar);
    // Only the avatar picture changed; true: default avatar.
    void onlyUpdateUserAvtarSig(bool tmpExist);

private slots:
    void onAvtarDownloaded();

private:
    void abortPendingAvatar();
    // The save task's result, back on the GUI thread.
    void finishAvatarSave(const QString& requestedUrl, const QString& path);

    QNetworkAccessManager network_;
    // Its body is read as it arrives under the picture cap (ReplyBodyCap).
    QPointer<QNetworkReply> pendingAvatar_;
    QString cachedAvatarPath_;
    QString cacheFolderOverride_;
};
