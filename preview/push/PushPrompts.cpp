/*
 * Puts the push's questions to the user through modal boxes and hands the answers back as plain
 * values. Callers go through pushPrompts(), which looks up the installed object on each call, so a
 * replacement takes effect from the next question. Each box runs a nested event loop in exec(),
 * after which the watched pointer has to be looked at before the box is used again.
 */
#include "preview/push/PushPrompts.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "livestream/publisher/dialog/StreamPushDialog.h"
#include "ui/kit/TeskarText.h"

namespace preview {

namespace {
// Not owned: whoever installs an object keeps it alive until another one or null is installed.
PushPrompts* installedPrompts = nullptr;  // GUI thread only.
}  // namespace

PushPrompts& pushPrompts() {
    static MessageBoxPushPrompts own;
    return installedPrompts != nullptr ? *installedPrompts : own;
}

void installPushPrompts(PushPrompts* prompts) {
    installedPrompts = prompts;
}

PushEndpointAnswer MessageBoxPushPrompts::askEndpoint(QWidget* parent) {
    const QPointer<livestream::StreamPushDialog> dialog = new livestream::StreamPushDialog(parent);
    const int result = dialog->exec();
    PushEndpointAnswer answer;
    // The parent may have deleted the dialog during exec(); the answer then keeps accepted false
    // and empty texts.
    if (dialog.isNull()) {
        return answer;
    }
    if (result == QDialog::Accepted) {
        answer.accepted = true;
        answer.serverUrl = dialog->serverUrl();
        answer.streamKey = dialog->streamKey();
    }
    delete dialog.data();  // wipes the keys it holds
    return answer;
}

void MessageBoxPushPrompts::warn(QWidget* parent, const QString& text) {
    const QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, teskarText("推流"), text, QMessageBox::Ok, parent);
    box->exec();
    // If the box went with its parent the pointer is null here, and deleting null does nothing.
    delete box.data();
}

bool MessageBoxPushPrompts::confirmStop(QWidget* parent) {
    const QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setWindowTitle(teskarText("停止推流"));
    box->setText(teskarText("确定停止当前推流？"));
    box->setIcon(QMessageBox::NoIcon);
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    // The buttons exist only once setStandardButtons has run, so their texts have to be set after
    // it.
    box->button(QMessageBox::Ok)->setText(teskarText("确认"));
    box->button(QMessageBox::Cancel)->setText(teskarText("取消"));
    box->setStyleSheet(QStringLiteral(
        "QMessageBox { background-color: #282C36; }"
        "QMessageBox QLabel { color: #F1F3F8; font-size: 13px; min-width: 260px; padding: 8px; }"
        "QMessageBox QPushButton { min-width: 72px; min-height: 30px; color: #EFF2F8;"
        " background-color: #3B414E; border: 1px solid #555D6D; border-radius: 5px; }"
        "QMessageBox QPushButton:hover { background-color: #474F5E; }"));
    const int result = box->exec();
    // The null test must come before the delete, which clears the pointer and would turn every
    // answer into a refusal.
    const bool confirmed = !box.isNull() && result == QMessageBox::Ok;
    delete box.data();
    return confirmed;
}

}  // namespace preview
