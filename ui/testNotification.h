#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The notice dialog: a frameless dialog with the title "提示", the text of one
// message code and an OK button "知道了". OK accepts the dialog and, for code
// 18, asks the hub to open the QR-code sign-in (showQrcodeSig). The close
// button closes it. GUI thread.
class testNotification : public QDialog {
    Q_OBJECT

public:
    explicit testNotification(QWidget* parent = nullptr);

    void setMsgCode(int code);
    int msgCode() const { return msgCode_; }
    QString messageText() const;

    // The untranslated source text of a message code (context "TeskarTextDef");
    // empty for a code without text.
    static QString sourceTextForCode(int code);

private slots:
    void onOkClicked();

private:
    int msgCode_ = -1;
    QLabel* titleLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
