/*
 * Keeps the tray icon with a restore and quit menu and turns clicks and menu choices into
 * restoreRequested and quitRequested. Construction creates the objects and sets their texts;
 * init() then makes the connections, fills the menu and shows the icon. init() belongs to one call
 * per object, since a second would connect the same signals again and emit each request twice.
 */
#include "shell/tray/TrayIcon.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QMenu>

namespace shell {
namespace {

QString tr8(const char* text) {
    return QCoreApplication::translate("TeskarTextDef", text);
}

}  // namespace

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent),
      icon_(new QSystemTrayIcon(this)),
      menu_(std::make_unique<QMenu>()),
      restore_(new QAction(this)),
      quit_(new QAction(this)) {
    retranslate();
}

void TrayIcon::retranslate() {
    restore_->setText(tr8("还原"));
    quit_->setText(tr8("退出"));
}

bool TrayIcon::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::init() {
    retranslate();
    icon_->setIcon(QIcon(QStringLiteral(":/images/main/morvane.ico")));
    icon_->setToolTip(QStringLiteral("Morvane"));
    connect(restore_, &QAction::triggered, this, &TrayIcon::restoreRequested);
    connect(quit_, &QAction::triggered, this, &TrayIcon::quitRequested);
    menu_->addAction(restore_);
    menu_->addAction(quit_);
    // The icon does not take ownership of the menu, so menu_ holds it for as long as the icon can
    // open it.
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::onTrayIconActivated);
    if (available()) {
        icon_->setVisible(true);
    } else {
        qWarning() << "系统不支持托盘图标，无法显示系统托盘";
    }
}

bool TrayIcon::showInTray() {
    if (!available()) {
        return false;
    }
    icon_->setToolTip(QStringLiteral("Morvane"));
    icon_->setVisible(true);
    return true;
}

void TrayIcon::showIfAvailable() {
    if (available()) {
        icon_->show();
    }
}

void TrayIcon::hide() {
    icon_->hide();
}

bool TrayIcon::visible() const {
    return icon_->isVisible();
}

void TrayIcon::onTrayIconActivated(QSystemTrayIcon::ActivationReason reason) {
    // Other reasons, such as Context, which opens the menu, must not bring the window back.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) {
        emit restoreRequested();
    }
}

}  // namespace shell
