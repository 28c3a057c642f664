#pragma once

#include <memory>

#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;

namespace shell {

// The program's system tray icon with its menu, restore ("还原") and quit
// ("退出"); the texts are translated once, when it is made. A click or
// double click on the icon asks for the program to come back, as the
// restore action does. Where the system has no tray, the icon stays hidden
// and a warning says so.
//
// Threads: GUI thread only.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Icon, tool tip, menu; shown when the system has a tray.
    void init();
    // Keep running in the tray: tool tip and icon shown.
    void showInTray();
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
