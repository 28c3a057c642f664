/*
 * Builds a frameless window with two radio buttons and a confirm button, and turns the confirmed
 * choice into one signal on the shared hub. It neither quits nor minimises anything itself.
 */
#include "ui/exitWidget.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/hub/OzraIntermidate.h"

exitWidget::exitWidget(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      radioMinimize_(new QRadioButton(this)),
      exitRadio_(new QRadioButton(this)),
      confirmButton_(new QPushButton(this)) {
    radioMinimize_->setText(QCoreApplication::translate("TeskarTextDef", "最小化到系统托盘"));
    exitRadio_->setText(QCoreApplication::translate("TeskarTextDef", "确认退出"));
    confirmButton_->setText(QCoreApplication::translate("TeskarTextDef", "确认"));
    // Quit is preselected, so confirming without touching the radios emits closeMainWindowSig. The
    // two radios share this parent, so Qt unchecks one when the other is picked.
    exitRadio_->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(radioMinimize_);
    layout->addWidget(exitRadio_);
    layout->addWidget(confirmButton_);
    connect(confirmButton_, &QPushButton::clicked, this, &exitWidget::onConfirmBtn);
    hide();
}

void exitWidget::onConfirmBtn() {
    // Closes first, so the choice is dismissed even without a hub, and before the receivers of the
    // signal run.
    close();
    OzraIntermidate* hub = ozraHub();
    if (hub == nullptr) {
        return;
    }
    if (exitRadio_->isChecked()) {
        emit hub->closeMainWindowSig();
    } else if (radioMinimize_->isChecked()) {
        emit hub->showSysTraySig();
    }
}
