#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tools::account {

// The local account-service stand-in (account_service.py beside the built
// programs) as a child process of a test: started on a free loopback port
// with a scenario, it answers the program's requests and logs one line per
// request, which requests() reads back. See account_service.py for the
// scenario's keys ("{base}" in a reply becomes baseUrl()).
//
// Threads: the owning test's thread. The process ends with the object.
class LocalAccountService {
public:
    // The signing suffix tests configure on both sides.
    static constexpr char kTestSuffix[] = "OzraTestSuffix0123456789";

    struct Request {
        QString path;
        bool signChecked = false;  // a /v1/ request
        bool signOk = false;
        bool authorization = false;   // the header came
        QString authorizationSha256;  // of its value, lower-case hex
        int status = 0;               // 0 for a request left hanging
        bool hang = false;
    };

    explicit LocalAccountService(QString suffix = QString::fromLatin1(kTestSuffix));
    ~LocalAccountService();
    LocalAccountService(const LocalAccountService&) = delete;
    LocalAccountService& operator=(const LocalAccountService&) = delete;

    // Starts the service and waits (at most 15 s) until it listens; false
    // when python3 or the script is missing or it did not come up.
    bool start(const QJsonObject& scenario = {});
    QString baseUrl() const { return baseUrl_; }
    const QString& suffix() const { return suffix_; }
    // Every request logged so far, in arrival order.
    QList<Request> requests() const;
    QList<Request> requestsTo(const QString& path) const;
    // What the service wrote on its error stream (for failure messages).
    QString errorOutput();
    static QString scriptPath();

private:
    QString suffix_;
    QTemporaryDir dir_;
    QProcess process_;
    QString baseUrl_;
};

}  // namespace tools::account
