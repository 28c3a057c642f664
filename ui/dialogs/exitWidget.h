#pragma once

#include <QWidget>

#include "ui/dialogs/CardLook.h"

class QLabel;
class QPushButton;
class QRadioButton;
class SwitchBgImgBtn;

// The exit dialog of the main window's close button: minimise to the tray
// (to the task bar where the system has no tray) or quit. Confirm closes it and emits the hub's
// showSysTraySig or closeMainWindowSig; cancel and close only close. The choice lasts for the run
// (the one instance lives as long as the main window); every start begins with "确认退出" checked.
// GUI thread.
class exitWidget : public QWidget {
    Q_OBJECT

public:
    explicit exitWidget(QWidget* parent = nullptr);

    QRadioButton* minimizeChoice() const { return radioMinimize_; }
    QRadioButton* exitChoice() const { return exitRadio_; }
    QPushButton* confirmButton() const { return confirmBtn_; }
    QPushButton* cancelButton() const { return cancelBtn_; }

public slots:
    void onConfirmBtn();
    void onCloseBtn();
    void refreshLanguage(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setTexts();

    QWidget* card_;
    QLabel* titleLabel_;
    QRadioButton* radioMinimize_;
    QRadioButton* exitRadio_;
    QPushButton* cancelBtn_;
    QPushButton* confirmBtn_;
    SwitchBgImgBtn* closeBtn_;
    cardlook::Drag drag_;
};
