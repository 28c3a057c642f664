#include "account/UpdateManager.h"

#include <QDebug>

UpdateManager::UpdateManager(QObject* parent) : QObject(parent) {
}

void UpdateManager::checkUpdate() {
    ++checksRequested_;
    qInfo().noquote() << "[account/update] update check not sent: the version request is not "
                         "available in this build";
}
