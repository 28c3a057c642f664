#pragma once

#include <QWidget>

class QLabel;

// The technical-support panel. Stand-in: shows the support e-mail address
// and the support-group picture when known. GUI thread.
class techSupWidget : public QWidget {
    Q_OBJECT

public:
    explicit techSupWidget(QWidget* parent = nullptr);
    QString shownEmail() const;
    bool showsGroupPicture() const;

public slots:
    void onUpdateWhatsAppEmail();

private:
    QLabel* emailLabel_ = nullptr;
    QLabel* pictureLabel_ = nullptr;
};
