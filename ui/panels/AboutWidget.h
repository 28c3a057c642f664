#pragma once

#include "ui/kit/OzraBorderWidget.h"

class ClickableLabel;
class QLabel;
class SwitchBgImgBtn;

// The about window: the QR picture for downloading the phone app (shown once
// the main window has fetched it), a link to the web site's download page and
// the legal notice. Built hidden by the main window, shown by its about
// action, hidden by its close button. GUI thread.
class AboutWidget : public OzraBorderWidget {
    Q_OBJECT

public:
    explicit AboutWidget(QWidget* parent = nullptr);

    // The web site's address (no trailing slash; empty: no download link).
    void setOfficialSiteUrl(const QString& siteUrl);
    // "<site>/download"; empty without a site address.
    QString downloadPageUrl() const;
    QLabel* qrLabel() const { return qrLabel_; }
    ClickableLabel* downloadLink() const { return downloadLink_; }

public slots:
    void onCloseBtn();
    void onDownloadFromOffiWeb();
    void onUpdateMobileAppQrCode();
    void refreshLanguage(int index);

private:
    void setTexts();

    QWidget* card_;
    QWidget* qrFrame_;
    QLabel* qrLabel_;
    QLabel* scanLabel_;
    ClickableLabel* downloadLink_;
    QLabel* noticeLabel_;
    SwitchBgImgBtn* closeBtn_;
    QString siteUrl_;
};
