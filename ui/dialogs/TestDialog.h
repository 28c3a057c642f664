#pragma once

#include <QDialog>

#include "ui/dialogs/CardLook.h"

class QFrame;
class QLabel;
class QPushButton;
class SwitchBgImgBtn;

// The question that confirms ending the current cast ("确定关闭投屏？"), or
// closing the playback window while local media is the cast source. Confirm
// accepts; cancel and the close button reject. Created on request by the
// notification queue, delete-on-close, application-modal. GUI thread.
class TestDialog : public QDialog {
    Q_OBJECT

public:
    explicit TestDialog(QWidget* parent = nullptr);

    // Sets the texts by the current cast source and lays the card out: the
    // question centred, the two buttons equally wide with equal left and
    // middle gaps.
    void updateConfirmText();
    QString questionText() const;
    QPushButton* confirmButton() const { return confirmBtn_; }
    QPushButton* cancelButton() const { return cancelBtn_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* card_;
    QLabel* contentLabel_;
    QFrame* line_;
    QPushButton* cancelBtn_;
    QPushButton* confirmBtn_;
    QLabel* titleLabel_;
    SwitchBgImgBtn* closeBtn_;
    cardlook::Drag drag_;
};
