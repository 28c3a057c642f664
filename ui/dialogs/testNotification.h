#pragma once

#include <QDialog>
#include <QStringList>

#include "ui/dialogs/CardLook.h"

class QFrame;
class QLabel;
class QPushButton;
class SwitchBgImgBtn;

// The notice dialog: a 250 x 180 frameless card with the title "提示", the
// translated sentence of one message code (ui/dialogs/NoticeTexts) and an OK
// button "知道了". A sentence that takes values gets them in place of its
// %1, %2, ...; one too long for the 200 x 80 message box gets a card 460
// pixels wide, as tall as the sentence needs, with selectable text (a
// command or a rule the user copies). OK accepts and, for code 18, then asks the hub to open the
// QR-code sign-in (showQrcodeSig); the close button closes without that. The
// texts are taken when setMsgCode runs and do not follow a later language
// change. The notification queue creates one per notice, delete-on-close
// and application-modal. GUI thread.
class testNotification : public QDialog {
    Q_OBJECT

public:
    explicit testNotification(QWidget* parent = nullptr);

    void setMsgCode(int code, const QStringList& args = {});
    int msgCode() const { return msgCode_; }
    const QStringList& msgArgs() const { return msgArgs_; }
    // `text` with %1, %2, ... (one digit) replaced by `args` in one pass,
    // each inside a left-to-right isolate (U+2066 ... U+2069); a number
    // without a value stays as it is.
    static QString fillArgs(const QString& text, const QStringList& args);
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
    QStringList msgArgs_;
};
