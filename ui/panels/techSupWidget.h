#pragma once

#include "ui/kit/OzraBorderWidget.h"

class QLabel;
class SwitchBgImgBtn;
class UniversalImageButton;

// The technical-support panel: the support group's QR code, an online-service
// card, the support e-mail with a copy button and a help-document link that
// opens the FAQ page in the interface language. It shows the process-wide
// support contact (shell/hub/ProcessValues) and sizes itself to its texts
// (484 to 640 pixels wide, bounded by the screen). Built hidden by the main
// window; closing hides it. GUI thread.
class techSupWidget : public OzraBorderWidget {
    Q_OBJECT

public:
    explicit techSupWidget(QWidget* parent = nullptr);
    ~techSupWidget() override;

    // The web site's address (no trailing slash; empty: no help link).
    void setOfficialSiteUrl(const QString& siteUrl);
    QString shownEmail() const;
    bool showsGroupPicture() const;
    QLabel* helpLinkLabel() const { return helpUrlLabel_; }
    UniversalImageButton* copyButton() const { return copyBtn_; }

public slots:
    void refreshLanguage(int index);
    void onCloseBtnClicked();
    void onUpdateWhatsAppEmail();
    // The FAQ page address: "<site>/faq?topic=pc", or with "/<web code>"
    // after the site for any language code other than "en".
    QString onLoadCurLanguageFAQ();

private:
    void build();
    void applySupportTexts();
    void fitPanelToTexts();
    void copyEmailToClipboard();
    void openHelpLink(const QString& link);
    void showEmail();

    QWidget* card_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    SwitchBgImgBtn* closeBtn_ = nullptr;
    QWidget* leftWidget_ = nullptr;
    QWidget* rightWidget_ = nullptr;
    QWidget* qrFrame_ = nullptr;
    QLabel* whatAppImg_ = nullptr;
    QLabel* whatappUserCmtLabel_ = nullptr;
    QLabel* keFuLogoLabel_ = nullptr;
    QLabel* onLineLabel_ = nullptr;
    QLabel* onLineDetailLabel_ = nullptr;
    QLabel* emailLogoLabel_ = nullptr;
    QLabel* emailLabel_ = nullptr;
    QLabel* emailDetailLabel_ = nullptr;
    UniversalImageButton* copyBtn_ = nullptr;
    QLabel* helpDocLogoLabel_ = nullptr;
    QLabel* helpDocLabel_ = nullptr;
    QLabel* helpUrlLabel_ = nullptr;
    QLabel* techQuestLogoLabel_ = nullptr;
    QLabel* techQuestLabel_ = nullptr;
    QString siteUrl_;
};
