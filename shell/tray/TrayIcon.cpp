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
      restore_(new QAction(tr8("还原"), this)),
      quit_(new QAction(tr8("退出"), this)) {
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::init() {
    icon_->setIcon(QIcon(QStringLiteral(":/images/main/morvane.ico")));
    icon_->setToolTip(QStringLiteral("Morvane"));
    connect(restore_, &QAction::triggered, this, &TrayIcon::restoreRequested);
    connect(quit_, &QAction::triggered, this, &TrayIcon::quitRequested);
    menu_->addAction(restore_);
    menu_->addAction(quit_);
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::onTrayIconActivated);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_->setVisible(true);
    } else {
        qWarning() << "系统不支持托盘图标，无法显示系统托盘";
    }
}

void TrayIcon::showInTray() {
    icon_->setToolTip(QStringLiteral("Morvane"));
    icon_->setVisible(true);
}

void TrayIcon::showIfAvailable() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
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
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) {
        emit restoreRequested();
    }
}

}  // namespace shell
