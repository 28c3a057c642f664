#pragma once

#include <QObject>

// The signed-in user. Stand-in: no QR-code sign-in and no avatar download
// exist in this build, so the user is signed in only when the settings hold
// an account, and no avatar is ever cached. GUI thread.
class OzraUser : public QObject {
    Q_OBJECT

public:
    explicit OzraUser(QObject* parent = nullptr);

    // Looks for the cached avatar of signedInAccount().avatarUrl in
    // avatarCacheFolder; true and cachedAvatarPath() set when it loads as an
    // image, otherwise false and the path cleared.
    bool loadCachedAvatar();
    QString cachedAvatarPath() const { return cachedAvatarPath_; }
    void setAvatarCacheFolder(const QString& folder) { avatarCacheFolder_ = folder; }

    // Asks for the signed-in account's avatar. Stand-in: no download exists
    // in this build; it says so in the log.
    void downloadAvatar();
    // The log-out's clearing: pending account downloads stop, every
    // process-wide account field is emptied, the signed-in flag cleared.
    void abortAvatarDownload();

    // "avatar_<sha1 of the address>.png"; empty for an empty address.
    static QString avatarFileNameFor(const QString& avatarUrl);

signals:
    void userExpiredSig();
    void updateUsberBtnAvtarSig(bool isAvtarEmpty);
    void updateUserInfoSig(bool isEmptyAvtar);
    void onlyUpdateUserAvtarSig(bool tmpExist);

private:
    QString avatarCacheFolder_;
    QString cachedAvatarPath_;
};
