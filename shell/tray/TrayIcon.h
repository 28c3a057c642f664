#pragma once

#include <memory>

#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;

namespace shell {

// The program's system tray icon with its menu, restore ("还原") and quit
// ("退出"); the texts follow the installed language (retranslate(), run by
// init() and on every language change). A click or double click on the
// icon asks for the program to come back, as the restore action does.
// Where the system has no tray, the icon stays hidden and a warning says
// so; available() tells the rest of the program, which then offers no way
// into a tray that cannot bring the window back.
//
// Threads: GUI thread only.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Icon, tool tip, menu; shown when the system has a tray.
    void init();
    // The menu's texts in the installed language.
    void retranslate();
    // Keep running in the tray: tool tip and icon shown. False (and nothing
    // shown) when the system has no tray.
    bool showInTray();
    // Whether the system has a tray now (it may come and go with the
    // desktop's panel).
    static bool available();
    // The icon back after a cancelled shutdown (when there is a tray).
    void showIfAvailable();
    void hide();
    bool visible() const;
    QSystemTrayIcon* icon() const { return icon_; }
    QAction* restoreAction() const { return restore_; }
    QAction* quitAction() const { return quit_; }

public slots:
    void onTrayIconActivated(QSystemTrayIcon::ActivationReason reason);

signals:
    void restoreRequested();
    void quitRequested();

private:
    QSystemTrayIcon* icon_;
    std::unique_ptr<QMenu> menu_;
    QAction* restore_;
    QAction* quit_;
};

}  // namespace shell
