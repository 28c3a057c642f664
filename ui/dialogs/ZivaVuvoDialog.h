#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class SwitchBgImgBtn;

// The sign-in suggestion ("您还未登录"): confirm accepts and asks the hub to
// open the QR-code sign-in (showQrcodeSig); cancel and close reject. Created
// by the main window's 20-second suggestion timer, delete-on-close,
// application-modal. GUI thread.
class ZivaVuvoDialog : public QDialog {
    Q_OBJECT

public:
    explicit ZivaVuvoDialog(QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return confirmBtn_; }
    QPushButton* cancelButton() const { return cancelBtn_; }
    SwitchBgImgBtn* closeButton() const { return closeBtn_; }
    QLabel* titleLabel() const { return titleLabel_; }

public slots:
    void onLoginClick();
    void onCancelClick();
    void refreshLanguage(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setTexts();

    QWidget* card_;
    QWidget* panel_;
    QWidget* header_;
    QLabel* titleLabel_;
    QLabel* contentLabel_;
    QPushButton* cancelBtn_;
    QPushButton* confirmBtn_;
    SwitchBgImgBtn* closeBtn_;
    QPoint dragOffset_;
};
