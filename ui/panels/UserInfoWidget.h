#pragma once

#include <QPixmap>

#include "ui/kit/OzraBorderWidget.h"

class OzraUser;
class QLabel;
class QLineEdit;
class QPushButton;
class RoundAvatarLabel;
class ScaledLabel;
class SwitchBgImgBtn;

// The account panel: the signed-in user's round avatar, nickname and e-mail,
// the invitation link with a copy button, and sign-out. It shows what the
// process-wide signedInAccount holds and sizes itself to its texts with font
// metrics (420 to 620 pixels wide, bounded by the screen). Sign-out clears
// the signed-in flag and emits OzraUser::userExpiredSig on the user object.
// Built hidden by the main window; closing hides it. GUI thread.
class UserInfoWidget : public OzraBorderWidget {
    Q_OBJECT

public:
    explicit UserInfoWidget(QWidget* parent = nullptr);
    ~UserInfoWidget() override;

    // Not owned; the main window sets it once its user object exists.
    void setUser(OzraUser* user) { userObject = user; }
    // The product's download page (the web site + "/download"; empty: none).
    void setInvitationLink(const QString& link);

    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* emailLabel() const { return phoneValue_; }
    QLineEdit* inviteField() const { return inviteValue_; }
    ScaledLabel* copyLabel() const { return copyLabel_; }
    QLabel* copiedMark() const { return copiedlabel_; }
    QPushButton* logoutButton() const { return logoutBtn_; }
    RoundAvatarLabel* avatarLabel() const { return avatarLabel_; }
    // The avatar picture path last shown.
    QString avatarPath() const { return avatarPath_; }

public slots:
    void loadUserInfo(bool isEmptyAvtar);
    void onLogOut();
    void onInvitationCodeCopied();
    void onCloseBtn();
    void refreshLanguage(int index);

private:
    void build();
    void updateTexts();
    void fitPanelWidth();

    OzraUser* userObject = nullptr;
    QPixmap copyIcon;
    QWidget* card_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    SwitchBgImgBtn* closeBtn_ = nullptr;
    QWidget* userCard_ = nullptr;
    QWidget* avatarBox_ = nullptr;
    RoundAvatarLabel* avatarLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* inviteTitle_ = nullptr;
    QLineEdit* inviteValue_ = nullptr;
    ScaledLabel* copyLabel_ = nullptr;
    QLabel* copiedlabel_ = nullptr;
    QLabel* phoneTitle_ = nullptr;
    QLabel* phoneValue_ = nullptr;
    QPushButton* logoutBtn_ = nullptr;
    QString invitationLink_;
    QString avatarPath_;
};
