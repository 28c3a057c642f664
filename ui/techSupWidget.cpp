/*
 * Shows the support contact held in the process-wide values: the panel starts hidden with empty
 * labels, and the update slot copies in whatever is known at that moment.
 */
#include "ui/techSupWidget.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "shell/hub/ProcessValues.h"

techSupWidget::techSupWidget(QWidget* parent)
    : QWidget(parent, Qt::Window), emailLabel_(new QLabel(this)), pictureLabel_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(emailLabel_);
    layout->addWidget(pictureLabel_);
    hide();
}

void techSupWidget::onUpdateWhatsAppEmail() {
    const SupportContact& contact = supportContact();
    // An empty address keeps the text shown before, so a later update without data does not blank
    // the panel.
    if (!contact.techSupportEmail.isEmpty()) {
        emailLabel_->setText(contact.techSupportEmail);
        emailLabel_->setToolTip(contact.techSupportEmail);
    }
    if (!contact.whatsAppGroupQrImagePath.isEmpty()) {
        QImage image(contact.whatsAppGroupQrImagePath);
        // A file that is missing or cannot be decoded gives a null image, and the earlier picture
        // stays.
        if (!image.isNull()) {
            pictureLabel_->setAlignment(Qt::AlignCenter);
            // Fits the picture into 104 by 104 without distortion: 208 by 104 becomes 104 by 52.
            pictureLabel_->setPixmap(QPixmap::fromImage(
                image.scaled(104, 104, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }
}

QString techSupWidget::shownEmail() const {
    return emailLabel_->text();
}

bool techSupWidget::showsGroupPicture() const {
    return !pictureLabel_->pixmap().isNull();
}
