/*
 * Builds a frameless question dialog whose texts stay empty until updateConfirmText() is called,
 * so that call has to come before the dialog is shown. The buttons end in QDialog's accept and
 * reject, which makes the dialog result the answer.
 */
#include "ui/TestDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TestDialog::TestDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      titleLabel_(new QLabel(this)),
      contentLabel_(new QLabel(this)),
      cancelButton_(new QPushButton(this)),
      confirmButton_(new QPushButton(this)) {
    setWindowTitle(QStringLiteral("Dialog"));
    contentLabel_->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancelButton_);
    buttons->addWidget(confirmButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel_);
    layout->addWidget(contentLabel_);
    layout->addLayout(buttons);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void TestDialog::updateConfirmText(bool localMediaPlaying) {
    // The Chinese text is the lookup key within its context and also what appears when no
    // translation is loaded. Changing it here cuts the link to the translations.
    titleLabel_->setText(QCoreApplication::translate("TeskarTextDef", "提示"));
    confirmButton_->setText(QCoreApplication::translate("TeskarTextDef", "确认"));
    cancelButton_->setText(QCoreApplication::translate("TeskarTextDef", "取消"));
    contentLabel_->setText(localMediaPlaying
                               ? QCoreApplication::translate("TeskarTextDef", "确定关闭播放窗口？")
                               : QCoreApplication::translate("TeskarTextDef", "确定关闭投屏？"));
    // Translated texts differ in length, so the dialog is resized after all of them are set.
    adjustSize();
}

QString TestDialog::questionText() const {
    return contentLabel_->text();
}
