#pragma once

#include <functional>

#include <QString>
#include <QUrl>

#include "account/QRCodeLoginManager.h"
#include "ui/kit/OzraBorderWidget.h"

class QCheckBox;
class QLabel;
class SwitchBgImgBtn;

// The QR-code login page: a small frameless card with the QR code the
// login client fetched, the agreement tick box (unticking covers the code
// with a hint; the login still completes), the scan hint with the link to
// the phone app's download page, and the privacy and terms links in the
// interface language. The page owns its login client; closing it stops the
// polls (requests already sent are still handled).
//
// Built once by the main window, hidden; shown again for every attempt.
// Threads: GUI thread.
class qrcodewidget : public OzraBorderWidget {
    Q_OBJECT

public:
    explicit qrcodewidget(QWidget* parent = nullptr);
    ~qrcodewidget() override;

    QRCodeLoginManager& loginManager() { return loginManager_; }
    // The web site (no trailing slash; empty: the links open nothing).
    void setOfficialSiteUrl(const QString& siteUrl) { siteUrl_ = siteUrl; }
    // Opens a web page; null: the desktop's handler.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { openUrl_ = std::move(opener); }
    // The address a link of the page opens ("appdown", "privacy", "terms");
    // empty for any other link or without a site.
    QUrl linkTarget(const QString& link) const;

    QLabel* qrLabel() const { return qrLabel_; }
    QLabel* overlayLabel() const { return checkPolicyLable_; }
    QLabel* tipLabel() const { return tipLabel_; }
    QLabel* agreementLabel() const { return privacyTosLabel_; }
    QCheckBox* agreeCheckBox() const { return agreeCheckBox_; }
    SwitchBgImgBtn* closeButton() const { return closeBtn_; }

public slots:
    // Shows the picture (format from its bytes); one that does not decode
    // leaves the code empty.
    void displayQRCode(const QByteArray& picture);
    void onPolicyStatusChanged(int state);
    void refreshLanguage();
    void onCloseBtn();

private:
    void onLinkActivated(const QString& link);
    void applyTexts();

    QRCodeLoginManager loginManager_;
    QWidget* card_;
    QLabel* titleLabel_;
    QWidget* qrFrame_;
    QLabel* qrLabel_;
    QLabel* checkPolicyLable_;
    SwitchBgImgBtn* closeBtn_;
    QCheckBox* agreeCheckBox_;
    QLabel* tipLabel_;
    QLabel* privacyTosLabel_;
    QString siteUrl_;
    std::function<bool(const QUrl&)> openUrl_;
};
