#pragma once

#include <QWidget>

// The full-screen floating panel of the preview window: nine command slots
// that hide the panel and announce their command on the hub (the window
// answers them with the slots its menus use). The panel has no buttons and
// nothing shows it; the commands reach the user through the right-click
// menu. The slots stay for whatever invokes them.
//
// Threads: GUI thread only.
class MyMenuWidget : public QWidget {
    Q_OBJECT

public:
    explicit MyMenuWidget(QWidget* parent = nullptr);
    ~MyMenuWidget() override;

private slots:
    void onVcamBtnClicked();
    void onCutBtnClicked();
    void onMuteBtnClicked();
    void onRotateBtnClicked();
    void onFpsBtnClicked();
    void onExitFullScreenBtnClicked();
    void onResetBtnClicked();
    void onCycleBtnClicked();
    void onCloseCastBtnClicked();
    void refreshLanguage(int index);
};
