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
        QString method;  // "GET" or "POST"
        QString path;
        bool signChecked = false;  // a /v1/ request
        bool signOk = false;
        bool authorization = false;   // the header came
        QString authorizationSha256;  // of its value, lower-case hex
        int status = 0;               // 0 for a request left hanging
        bool hang = false;
        qint64 sent = -1;  // body bytes sent of a served file or a dripped reply (else -1)
    };

    explicit LocalAccountService(QString suffix = QString::fromLatin1(kTestSuffix));
    ~LocalAccountService();
    LocalAccountService(const LocalAccountService&) = delete;
    LocalAccountService& operator=(const LocalAccountService&) = delete;

    // Starts the service and waits (at most 15 s) until it listens; false
    // when python3 or the script is missing or it did not come up.
    // `options` go to the script as they are (e.g. "--read-timeout", "1").
    bool start(const QJsonObject& scenario = {}, const QStringList& options = {});
    QString baseUrl() const { return baseUrl_; }
    const QString& suffix() const { return suffix_; }
    // Every request logged so far, in arrival order.
    QList<Request> requests() const;
    QList<Request> requestsTo(const QString& path) const;
    // What the service wrote on its error stream (for failure messages).
    QString errorOutput();
    // Releases the replies the scenario's "gate" holds under `gate`; false
    // when the service did not confirm within 15 s.
    bool release(const QString& gate) const;
    // How many requests the scenario's "gate" holds under `gate` right now;
    // -1 when the service did not answer within 15 s.
    int waitingAt(const QString& gate) const;
    // Confirms a waiting login attempt the way its confirmation page's
    // button does (nickname and e-mail as a person would type them); false
    // when the page refused it.
    bool confirmLogin(const QString& uuid, const QString& nickname = QStringLiteral("Test user"),
                      const QString& email = QStringLiteral("user@example.test")) const;
    static QString scriptPath();

private:
    // A POST of a form to this service, waited for (bound 15 s); its HTTP
    // status, 0 when none came.
    int postForm(const QString& path, const QByteArray& form) const;

    QString suffix_;
    QTemporaryDir dir_;
    QProcess process_;
    QString baseUrl_;
};

}  // namespace tools::account
