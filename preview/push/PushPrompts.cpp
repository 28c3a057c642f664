#include "preview/push/PushPrompts.h"

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>

#include "ui/kit/TeskarText.h"

namespace preview {

namespace {
PushPrompts* installedPrompts = nullptr;  // GUI thread only.
}  // namespace

PushPrompts& pushPrompts() {
    static MessageBoxPushPrompts own;
    return installedPrompts != nullptr ? *installedPrompts : own;
}

void installPushPrompts(PushPrompts* prompts) {
    installedPrompts = prompts;
}

PushEndpointAnswer MessageBoxPushPrompts::askEndpoint(QWidget*) {
    qWarning().noquote() << "[preview/push] the push settings dialog is not available";
    return {};
}

void MessageBoxPushPrompts::warn(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, teskarText("推流"), text, QMessageBox::Ok);
}

bool MessageBoxPushPrompts::confirmStop(QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(teskarText("停止推流"));
    box.setText(teskarText("确定停止当前推流？"));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText(teskarText("确认"));
    box.button(QMessageBox::Cancel)->setText(teskarText("取消"));
    box.setStyleSheet(QStringLiteral(
        "QMessageBox { background-color: #282C36; }"
        "QMessageBox QLabel { color: #F1F3F8; font-size: 13px; min-width: 260px; padding: 8px; }"
        "QMessageBox QPushButton { min-width: 72px; min-height: 30px; color: #EFF2F8;"
        " background-color: #3B414E; border: 1px solid #555D6D; border-radius: 5px; }"
        "QMessageBox QPushButton:hover { background-color: #474F5E; }"));
    return box.exec() == QMessageBox::Ok;
}

}  // namespace preview
