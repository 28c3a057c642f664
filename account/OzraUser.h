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
