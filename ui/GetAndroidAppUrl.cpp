/*
 * The request ends after one log line and emits no signal, so a caller gets no completion notice.
 */
#include "ui/GetAndroidAppUrl.h"

#include <QDebug>

GetAndroidAppUrl::GetAndroidAppUrl(QObject* parent) : QObject(parent) {
}

void GetAndroidAppUrl::requestAppUrl() {
    qInfo().noquote() << "[ui/app-url] phone-app download address not requested: "
                         "account-service requests are not available in this build";
}
