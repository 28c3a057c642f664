#pragma once

#include <QObject>

// Asks the account service for the phone-app download address. Stand-in:
// the account-service requests are not part of this build, so the request
// reports that and leaves the address empty. GUI thread.
class GetAndroidAppUrl : public QObject {
    Q_OBJECT

public:
    explicit GetAndroidAppUrl(QObject* parent = nullptr);
    QString appUrl() const { return appUrl_; }

public slots:
    void requestAppUrl();

private:
    QString appUrl_;
};
