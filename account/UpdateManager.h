#pragma once

#include <QObject>

// The update check. Stand-in: the account service's version request is not
// part of this build, so checkUpdate() says so in the log and never asks for
// a download. GUI thread.
class UpdateManager : public QObject {
    Q_OBJECT

public:
    explicit UpdateManager(QObject* parent = nullptr);
    void checkUpdate();
    int checksRequested() const { return checksRequested_; }

signals:
    void startDownloadSig();

private:
    int checksRequested_ = 0;
};
