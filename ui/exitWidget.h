#pragma once

#include <QWidget>

class QPushButton;
class QRadioButton;

// The exit dialog: minimise to the tray or quit. Its confirmation emits the
// hub's showSysTraySig or closeMainWindowSig. GUI thread.
class exitWidget : public QWidget {
    Q_OBJECT

public:
    explicit exitWidget(QWidget* parent = nullptr);

public slots:
    void onConfirmBtn();

private:
    QRadioButton* radioMinimize_ = nullptr;
    QRadioButton* exitRadio_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};
