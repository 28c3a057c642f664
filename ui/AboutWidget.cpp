/*
 * Shows the picture whose path is held in supportContact(); the path is read anew each time the
 * slot runs.
 */
#include "ui/AboutWidget.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "shell/hub/ProcessValues.h"

AboutWidget::AboutWidget(QWidget* parent)
    : QWidget(parent, Qt::Window), qrLabel_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(qrLabel_);
    hide();
}

void AboutWidget::onUpdateMobileAppQrCode() {
    QPixmap picture(supportContact().appDownloadQrImagePath);
    // A missing or unreadable file leaves the earlier picture in place.
    if (picture.isNull()) {
        return;
    }
    qrLabel_->setAlignment(Qt::AlignCenter);
    qrLabel_->setPixmap(picture.scaled(110, 110, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
