#pragma once

#include <QPoint>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class SwitchBgImgBtn;

// The settings window's working-mode popup: warns about the audio scene mode
// the user switches to (live streaming 0 <-> call 1). OK flips the
// process-wide audioSceneMode and closes; the close button emits the hub's
// cancelSwitchModeSig and closes. It can be dragged by any spot that is not
// a control or marked "noWindowDrag". Lives inside the settings window,
// window-modal, hidden between uses. GUI thread.
class SwitchModeWidget : public QWidget {
    Q_OBJECT

public:
    explicit SwitchModeWidget(QWidget* parent = nullptr);

    // Puts OK at the horizontal centre of the card, y 130.
    void centreOkButton();
    QLabel* messageLabel() const { return contentLabel_; }
    QPushButton* okButton() const { return okBtn_; }
    SwitchBgImgBtn* closeButton() const { return closeBtn_; }
    bool isDragging() const { return dragging_; }

public slots:
    void onOkBtnClicked();
    void onCloseBtnClicked();
    void refreshLanguage(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showModeMessage();

    bool dragging_ = false;
    QPoint dragOffset_;
    QWidget* card_;
    QLabel* titleLabel_;
    QFrame* line_;
    QPushButton* okBtn_;
    SwitchBgImgBtn* closeBtn_;
    QLabel* contentLabel_;
};
