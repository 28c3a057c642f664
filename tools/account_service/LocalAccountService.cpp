/*
 * Runs a Python script as a local account service for tests and talks to it from C++. start()
 * writes the scenario to a file, launches the script and learns the base URL from its first output
 * line, so the calls that use HTTP need a successful start() first. What the service received is
 * read back from a log file in the same temporary folder, while gates and log-ins are steered
 * through HTTP requests that block until they are answered or time out. The destructor ends the
 * script.
 */
#include "tools/account_service/LocalAccountService.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

namespace tools::account {

LocalAccountService::LocalAccountService(QString suffix) : suffix_(std::move(suffix)) {
}

// Asks the script to end and kills it after 5 s. A service that was never started, or has already
// ended, is skipped.
LocalAccountService::~LocalAccountService() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

QString LocalAccountService::scriptPath() {
    return QStringLiteral(OZRA_ACCOUNT_SERVICE_SCRIPT);
}

// Returns false on any failure and leaves a script that is already running to the destructor. The
// caller's options go last on the command line.
bool LocalAccountService::start(const QJsonObject& scenario, const QStringList& options) {
    if (!QFile::exists(scriptPath()) || !dir_.isValid()) {
        return false;
    }
    const QString scenarioPath = dir_.filePath(QStringLiteral("scenario.json"));
    QFile file(scenarioPath);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QJsonDocument(scenario).toJson());
    // Closing flushes the scenario to disk before the script is started to read it.
    file.close();
    QStringList arguments{scriptPath(),
                          QStringLiteral("--suffix"),
                          suffix_,
                          QStringLiteral("--script"),
                          scenarioPath,
                          QStringLiteral("--log"),
                          dir_.filePath(QStringLiteral("requests.jsonl"))};
    arguments += options;
    process_.start(QStringLiteral("python3"), arguments);
    if (!process_.waitForStarted(15000)) {
        return false;
    }
    // A second limit of 15 s, for the first line of output. The line may arrive in pieces, so they
    // are collected until a line break; waiting in steps of 100 ms lets the loop notice the
    // deadline or an early end of the script.
    QDeadlineTimer deadline(15000);
    QByteArray output;
    while (!output.contains('\n')) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            return false;
        }
        process_.waitForReadyRead(100);
        output += process_.readAllStandardOutput();
    }
    const QByteArray line = output.left(output.indexOf('\n')).trimmed();
    if (!line.startsWith("listening ")) {
        return false;
    }
    // sizeof counts the terminating zero, so it is 11 here, and taking 1 away gives the 10
    // characters of the prefix to skip.
    baseUrl_ = QString::fromUtf8(line.mid(int(sizeof("listening ")) - 1));
    return true;
}

// Reads the whole log anew on each call, so a test can poll it. Before the log exists the list is
// empty.
QList<LocalAccountService::Request> LocalAccountService::requests() const {
    QList<Request> result;
    QFile file(dir_.filePath(QStringLiteral("requests.jsonl")));
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    while (!file.atEnd()) {
        // Half a line does not parse and gives an empty object; a later call reads it again when
        // it is complete.
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        if (line.isEmpty()) {
            continue;  // a line still being written
        }
        Request request;
        request.method = line.value(QStringLiteral("method")).toString();
        request.path = line.value(QStringLiteral("path")).toString();
        // Tells whether the log has a signature result at all. signOk alone cannot, as it is false
        // both for a bad signature and for a missing result.
        request.signChecked = line.contains(QStringLiteral("sign_ok"));
        request.signOk = line.value(QStringLiteral("sign_ok")).toBool();
        request.authorization = line.value(QStringLiteral("authorization")).toBool();
        request.authorizationSha256 = line.value(QStringLiteral("authorization_sha256")).toString();
        request.status = line.value(QStringLiteral("status")).toInt();
        request.hang = line.value(QStringLiteral("hang")).toBool();
        // -1 means that the log gives no number here, as distinct from 0.
        request.sent = line.value(QStringLiteral("sent")).toInteger(-1);
        result.append(request);
    }
    return result;
}

// The path must match exactly: asking for "/files/newversion" does not find
// "/files/newversion.sig".
QList<LocalAccountService::Request> LocalAccountService::requestsTo(const QString& path) const {
    QList<Request> result;
    for (const Request& request : requests()) {
        if (request.path == path) {
            result.append(request);
        }
    }
    return result;
}

// Blocks in a local event loop and returns the HTTP status, or 0 when no answer came, since the
// missing attribute converts to 0.
int LocalAccountService::postForm(const QString& path, const QByteArray& form) const {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl_ + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // Without a time-out a silent service would keep the loop below running forever.
    request.setTransferTimeout(15000);
    QNetworkReply* reply = network.post(request, form);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply had already finished, its signal would be past and the loop would never quit.
    if (!reply->isFinished()) {
        loop.exec();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

bool LocalAccountService::release(const QString& gate) const {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("gate"), gate);
    // Full encoding keeps the body plain ASCII: an "é" in a value is sent as %C3%A9.
    return postForm(QStringLiteral("/control/release"),
                    form.toString(QUrl::FullyEncoded).toUtf8()) == 200;
}

// Returns -1 when the request fails or the answer holds no number, so 0 really means that nobody
// waits.
int LocalAccountService::waitingAt(const QString& gate) const {
    QNetworkAccessManager network;
    QUrl url(baseUrl_ + QStringLiteral("/control/waiting"));
    url.setQuery(QUrlQuery{{QStringLiteral("gate"), gate}});
    QNetworkRequest request(url);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    // The error has to be read before the reply is deleted.
    const bool ok = reply->error() == QNetworkReply::NoError;
    delete reply;
    return ok ? answer.value(QStringLiteral("waiting")).toInt(-1) : -1;
}

bool LocalAccountService::confirmLogin(const QString& uuid, const QString& nickname,
                                       const QString& email) const {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("uuid"), uuid);
    form.addQueryItem(QStringLiteral("nickname"), nickname);
    form.addQueryItem(QStringLiteral("email"), email);
    return postForm(QStringLiteral("/confirm"), form.toString(QUrl::FullyEncoded).toUtf8()) == 200;
}

// Reading empties the buffer, so a second call returns only what the script has written since.
QString LocalAccountService::errorOutput() {
    return QString::fromUtf8(process_.readAllStandardError());
}

}  // namespace tools::account
