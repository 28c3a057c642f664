#pragma once

#include <QDialog>

#include "ui/dialogs/CardLook.h"

class QFrame;
class QLabel;
class QPushButton;
class SwitchBgImgBtn;

// The notice dialog: a 250 x 180 frameless card with the title "提示", the
// translated sentence of one message code (ui/dialogs/NoticeTexts) and an OK
// button "知道了". OK accepts and, for code 18, then asks the hub to open the
// QR-code sign-in (showQrcodeSig); the close button closes without that. The
// texts are taken when setMsgCode runs and do not follow a later language
// change. The notification queue creates one per notice, delete-on-close
// and application-modal. GUI thread.
class testNotification : public QDialog {
    Q_OBJECT

public:
    explicit testNotification(QWidget* parent = nullptr);

    void setMsgCode(int code);
    int msgCode() const { return msgCode_; }
    QString messageText() const;
    QLabel* contentLabel() const { return contentLabel_; }
    QPushButton* okButton() const { return okBtn_; }
    SwitchBgImgBtn* closeButton() const { return closeBtn_; }

public slots:
    void onOkBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* card_;
    QLabel* titleLabel_;
    SwitchBgImgBtn* closeBtn_;
    QLabel* contentLabel_;
    QFrame* line_;
    QPushButton* okBtn_;
    cardlook::Drag drag_;
    int msgCode_ = -1;
};
