// The account-service request rules: the address rule, the "sign" golden
// vectors, signed requests against the local stand-in service, which
// checks every sign itself, and the bounds of every reply (its body's cap,
// its whole-request deadline).
#include <memory>
#include <optional>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "shell/service/AccountServiceRequests.h"
#include "shell/service/ReplyBodyCap.h"
#include "shell/service/ReplyDeadline.h"
#include "shell/service/RequestSigner.h"
#include "shell/service/ServiceAddress.h"
#include "shell/tests/TestApp.h"
#include "tools/account_service/LocalAccountService.h"

namespace {

using shell::AccountServiceRequests;
using shell::testing::testApp;
using shell::testing::waitUntil;
using tools::account::LocalAccountService;

const QString kSuffix = QStringLiteral("abcdefghijklmnopqrstuvwx");

TEST(ServiceAddressTest, HttpsEverywhereHttpOnlyOnLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.example.test", true},
        {"https://api.example.test:8443/v1", true},
        {"http://api.example.test", false},
        {"http://127.0.0.1:8080", true},
        {"http://127.45.6.7", true},
        {"http://128.0.0.1", false},
        {"http://[::1]:9000/x", true},
        {"http://[::2]", false},
        {"http://localhost:1234", true},
        {"http://LocalHost./a", true},
        {"http://localhost.example.test", false},
        {"http://127.0.0.1.example.test", false},
        {"https://user:secret@api.example.test", false},
        {"http://user@127.0.0.1", false},
        {"ftp://127.0.0.1/file", false},
        {"file:///etc/passwd", false},
        {"/relative/path", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::isAllowedServiceUrl(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
    }
}

TEST(RequestSignerTest, KeysInOrderThenSuffixSha1UpperHex) {
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> entries;  // in insertion order
        const char* sign;
    };
    const Case cases[] = {
        // SHA-1 of "langenversion1.0.20abcdefghijklmnopqrstuvwx".
        {"two keys",
         {{"version", "1.0.20"}, {"lang", "en"}},
         "6A592EE526E09619FE3E14C91C49E4ED2A4BBDE5"},
        // "os", "pc", "version", "2.0", then the suffix, whatever the order
        // of insertion.
        {"inserted out of order",
         {{"version", "2.0"}, {"os", "pc"}},
         "DA68982C6E274E366EE9D2740B326F3A7C8E5003"},
        {"empty map signs the suffix alone", {}, "D717E22E1659305FAD6EF08864923DB64ABA9C08"},
        {"UTF-8 of the text",
         {{"name", QStringLiteral("测试")}},
         "9C8340A2A8A38ED7D38E1E2719D84E8EB7AF6DAC"},
    };
    for (const Case& c : cases) {
        QMap<QString, QString> parameters;
        for (const auto& [key, value] : c.entries) {
            parameters.insert(key, value);
        }
        EXPECT_EQ(shell::signRequestParameters(parameters, kSuffix), QLatin1String(c.sign))
            << c.name;
    }
}

TEST(AccountServiceRequestsTest, SignedAddressAndRequestHeaders) {
    const AccountServiceRequests unconfigured;
    EXPECT_TRUE(unconfigured.signedUrl(QStringLiteral("/v1/GetSupportConfig")).isEmpty());

    const AccountServiceRequests requests(QStringLiteral("https://api.example.test/"), kSuffix);
    const QUrl url = requests.signedUrl(QStringLiteral("/v1/GetVersion"),
                                        {{QStringLiteral("version"), QStringLiteral("2.0")},
                                         {QStringLiteral("os"), QStringLiteral("pc")}});
    EXPECT_EQ(url.toString(),
              QStringLiteral("https://api.example.test/v1/GetVersion?os=pc&version=2.0&sign="
                             "DA68982C6E274E366EE9D2740B326F3A7C8E5003"));
    const QNetworkRequest request = requests.serviceRequest(url, QStringLiteral("tok-1"));
    EXPECT_EQ(request.rawHeader("Authorization"), QByteArray("tok-1"));
    EXPECT_EQ(request.transferTimeout(), AccountServiceRequests::kDefaultTransferTimeoutMs);

    EXPECT_TRUE(requests.downloadRequest(QUrl(QStringLiteral("https://cdn.example.test/a.png"))));
    EXPECT_TRUE(requests.downloadRequest(QUrl(QStringLiteral("http://127.0.0.1:9/a.png"))));
    EXPECT_FALSE(requests.downloadRequest(QUrl(QStringLiteral("http://cdn.example.test/a.png"))));
}

class AccountServiceLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        network_ = std::make_unique<QNetworkAccessManager>();
        service_ = std::make_unique<LocalAccountService>(kSuffix);
        QJsonObject scenario{
            {"hang", QJsonArray{"/files/slow.png"}},
            {"redirect", QJsonObject{{"/files/away.png", "http://example.test/a.png"},
                                     {"/files/home.png", "{base}/files/none.png"}}}};
        if (!service_->start(scenario)) {
            GTEST_FAIL() << "the local account service could not be started: "
                         << service_->errorOutput().toStdString();
        }
        requests_ = AccountServiceRequests(service_->baseUrl(), kSuffix);
    }

    // Runs a GET to its end; the reply is owned by the manager.
    QNetworkReply* get(const QNetworkRequest& request) {
        QNetworkReply* reply = network_->get(request);
        AccountServiceRequests::guardRedirects(reply);
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 30000));
        return reply;
    }

    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<LocalAccountService> service_;
    AccountServiceRequests requests_;
};

TEST_F(AccountServiceLiveTest, TheServiceChecksEverySign) {
    QNetworkReply* good = get(requests_.serviceRequest(
        requests_.signedUrl(QStringLiteral("/v1/GetSupportConfig")), QStringLiteral("tok-2")));
    EXPECT_EQ(good->error(), QNetworkReply::NoError) << good->errorString().toStdString();

    const AccountServiceRequests otherSuffix(service_->baseUrl(),
                                             QStringLiteral("xwvutsrqponmlkjihgfedcba"));
    QNetworkReply* bad = get(otherSuffix.serviceRequest(
        otherSuffix.signedUrl(QStringLiteral("/v1/GetSupportConfig")), QString()));
    EXPECT_EQ(bad->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);

    const auto seen = service_->requestsTo(QStringLiteral("/v1/GetSupportConfig"));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].signOk);
    EXPECT_TRUE(seen[0].authorization);
    // SHA-256 of "tok-2": the token arrived as sent.
    EXPECT_EQ(seen[0].authorizationSha256,
              QLatin1String("b9d7f2826c798e990d30dd291fddb436a01327c293788ce57195e60c7efb82b2"));
    EXPECT_FALSE(seen[1].signOk);
}

TEST_F(AccountServiceLiveTest, AHangingServiceIsBoundedByTheTransferTimeout) {
    requests_.setTransferTimeoutMs(300);
    const auto request =
        requests_.downloadRequest(QUrl(service_->baseUrl() + QStringLiteral("/files/slow.png")));
    ASSERT_TRUE(request);
    QNetworkReply* reply = get(*request);
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    ASSERT_EQ(service_->requestsTo(QStringLiteral("/files/slow.png")).size(), 1);
    EXPECT_TRUE(service_->requestsTo(QStringLiteral("/files/slow.png"))[0].hang);
}

TEST_F(AccountServiceLiveTest, RedirectsKeepTheAddressRule) {
    struct Case {
        const char* path;
        bool followed;
    };
    const Case cases[] = {{"/files/away.png", false}, {"/files/home.png", true}};
    for (const Case& c : cases) {
        const auto request =
            requests_.downloadRequest(QUrl(service_->baseUrl() + QString::fromLatin1(c.path)));
        ASSERT_TRUE(request);
        QNetworkReply* reply = get(*request);
        // Followed: the 404 of the loopback target; refused: no HTTP answer.
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404,
                  c.followed)
            << c.path;
        EXPECT_EQ(service_->requestsTo(QStringLiteral("/files/none.png")).size(),
                  c.followed ? 1 : 0);
    }
}

// The one cap on reply bodies, against the stand-in's bodies made while
// they are sent: a body within its cap arrives whole; one past it (by its
// announced length or by the bytes received) is abandoned early, logged
// once, and reads as a failure with the cap as its reason.
TEST(ReplyBodyCapTest, BodiesPastTheirCapAreAbandonedEarly) {
    testApp();
    struct Case {
        const char* name;
        qint64 bytes;    // body the service sends
        bool announced;  // with a Content-Length
        qint64 cap;      // 0: the JSON kind's
        bool passes;
    };
    const qint64 gib = qint64(1) << 30;
    const Case cases[] = {
        {"exactly the cap", 4096, true, 4096, false},
        {"one byte past the cap, announced", 4097, true, 4096, true},
        {"one byte past the cap, unannounced", 4097, false, 4096, true},
        {"a JSON reply of 1 MiB", 1 << 20, false, 0, false},
        {"1 GiB announced", gib, true, 0, true},
        {"1 GiB unannounced", gib, false, 0, true},
    };
    QJsonObject huge;
    for (size_t i = 0; i < std::size(cases); ++i) {
        huge.insert(QStringLiteral("/body/%1").arg(i),
                    QJsonObject{{"bytes", cases[i].bytes}, {"length", cases[i].announced}});
    }
    LocalAccountService service(kSuffix);
    ASSERT_TRUE(service.start(QJsonObject{{"huge", huge}})) << service.errorOutput().toStdString();
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
    QNetworkAccessManager network;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        logged.clear();
        const QString path = QStringLiteral("/body/%1").arg(i);
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(service.baseUrl() + path)));
        if (c.cap == 0) {
            shell::ReplyBodyCap::attach(reply, shell::ReplyKind::Json, QStringLiteral("test"));
        } else {
            shell::ReplyBodyCap::attach(reply, c.cap, QStringLiteral("test"));
        }
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 60000));
        const std::optional<QByteArray> body = shell::ReplyBodyCap::finishedBody(reply);
        EXPECT_EQ(shell::ReplyBodyCap::passedCap(reply), c.passes);
        EXPECT_EQ(!body.has_value(), c.passes);
        if (c.passes) {
            EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
            EXPECT_EQ(shell::ReplyBodyCap::replyFailure(reply),
                      QStringLiteral("the reply passed its cap of %1 bytes")
                          .arg(c.cap == 0 ? shell::ReplyBodyCap::kJsonCapBytes : c.cap));
            EXPECT_EQ(logged.filter(QStringLiteral("test reply abandoned")).size(), 1);
        } else {
            ASSERT_TRUE(body.has_value());
            EXPECT_EQ(body->size(), c.bytes);
            EXPECT_TRUE(body->startsWith("{\"code\": 200001"));
            EXPECT_TRUE(logged.filter(QStringLiteral("abandoned")).isEmpty());
        }
        delete reply;
        // The service sent only a small part of a long body.
        ASSERT_TRUE(waitUntil([&] { return !service.requestsTo(path).isEmpty(); }, 30000));
        EXPECT_LT(service.requestsTo(path)[0].sent, qint64(64) << 20);
    }
    qInstallMessageHandler(previous);
}

// The whole-request deadline against the stand-in: a body that drips a
// byte at a time keeps the transfer time-out from firing (each byte
// restarts it) and ends only at the deadline, as does a request whose
// answer never starts; a reply whole within its deadline is untouched.
// An abandoned reply is logged once, gives no body (not even the part that
// came) and names the deadline as its failure.
TEST(ReplyDeadlineTest, RequestsEndAtTheirDeadlineWhateverTheServiceSends) {
    testApp();
    struct Case {
        const char* name;
        const char* path;
        int transferTimeoutMs;
        int deadlineMs;
        bool expires;
    };
    // The transfer time-out of the drips is shorter than the deadline and
    // than the whole drip, but longer than the gap between two bytes.
    const Case cases[] = {
        {"a byte every 100 ms", "/v1/GetSupportConfig", 700, 1500, true},
        {"an answer that never starts", "/files/never.png", 10000, 1500, true},
        {"a body dripped whole within the deadline", "/v1/GetDownload", 700, 20000, false},
        {"an answer at once", "/v1/GetVersion", 700, 1500, false},
    };
    LocalAccountService service(kSuffix);
    const QJsonObject scenario{
        {"drip", QJsonObject{{"/v1/GetSupportConfig", QJsonObject{{"interval", 0.1}}},
                             {"/v1/GetDownload", QJsonObject{{"interval", 0.02}, {"bytes", 8}}}}},
        {"hang", QJsonArray{"/files/never.png"}}};
    ASSERT_TRUE(service.start(scenario)) << service.errorOutput().toStdString();
    static QStringList logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
    AccountServiceRequests requests(service.baseUrl(), kSuffix);
    QNetworkAccessManager network;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        requests.setTransferTimeoutMs(c.transferTimeoutMs);
        const QString path = QString::fromLatin1(c.path);
        const QUrl url = path.startsWith(QLatin1String("/v1/")) ? requests.signedUrl(path)
                                                                : QUrl(service.baseUrl() + path);
        QNetworkReply* reply = network.get(requests.serviceRequest(url, QString()));
        shell::ReplyBodyCap::attach(reply, shell::ReplyKind::Json, QStringLiteral("test"),
                                    c.deadlineMs);
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 60000));
        EXPECT_EQ(shell::ReplyDeadline::expired(reply), c.expires);
        const std::optional<QByteArray> body = shell::ReplyBodyCap::finishedBody(reply);
        EXPECT_EQ(body.has_value(), !c.expires);
        if (c.expires) {
            EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
            EXPECT_FALSE(shell::ReplyBodyCap::anyBody(reply).has_value());
            EXPECT_EQ(shell::ReplyBodyCap::replyFailure(reply),
                      QStringLiteral("the reply was not complete within its deadline of %1 ms")
                          .arg(c.deadlineMs));
            EXPECT_EQ(
                logged.filter(QStringLiteral("test reply abandoned: not complete within")).size(),
                1)
                << logged.join('\n').toStdString();
        } else {
            ASSERT_TRUE(body.has_value()) << reply->errorString().toStdString();
            EXPECT_TRUE(body->startsWith("{\"code\": 200001")) << body->constData();
            EXPECT_TRUE(logged.filter(QStringLiteral("abandoned")).isEmpty());
        }
        delete reply;
    }
    // The dripped body went out only in part before the client left.
    ASSERT_TRUE(waitUntil(
        [&] { return !service.requestsTo(QStringLiteral("/v1/GetSupportConfig")).isEmpty(); },
        30000));
    const auto dripped = service.requestsTo(QStringLiteral("/v1/GetSupportConfig"))[0];
    EXPECT_GT(dripped.sent, 5);
    EXPECT_LT(dripped.sent, 60);
    qInstallMessageHandler(previous);
}

// The stand-in service's own bounds: a silent connection is closed after the
// read time-out, connections past the limit are answered 503 at once, and a
// bad Content-Length gets a clear 400.
TEST(LocalAccountServiceTest, BoundsItsConnections) {
    testApp();
    LocalAccountService service(kSuffix);
    ASSERT_TRUE(service.start({}, {QStringLiteral("--max-connections"), QStringLiteral("3"),
                                   QStringLiteral("--read-timeout"), QStringLiteral("1")}))
        << service.errorOutput().toStdString();
    const QUrl base(service.baseUrl());
    const auto connect = [&base](QTcpSocket& socket) {
        socket.connectToHost(base.host(), quint16(base.port()));
        return socket.waitForConnected(5000);
    };
    // The answer to `request` on a new connection, read until it closes.
    const auto ask = [&](const QByteArray& request) {
        QTcpSocket socket;
        if (!connect(socket)) {
            return QByteArray();
        }
        socket.write(request);
        QByteArray answer;
        waitUntil(
            [&] {
                answer += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            15000);
        return answer + socket.readAll();
    };
    struct Case {
        const char* length;
        const char* status;
    };
    const Case cases[] = {{"abc", "400"}, {"-5", "400"}, {"1, 2", "400"}, {"99999999", "413"}};
    for (const Case& c : cases) {
        const QByteArray answer =
            ask(QByteArray("POST /v1/GetInstallerUrl HTTP/1.1\r\nHost: x\r\nContent-Length: ") +
                c.length + "\r\n\r\n{}");
        EXPECT_TRUE(answer.startsWith(QByteArray("HTTP/1.1 ") + c.status))
            << c.length << ": " << answer.constData();
    }

    QTcpSocket idle[3];
    for (QTcpSocket& socket : idle) {
        ASSERT_TRUE(connect(socket));
    }
    // Every slot is held: the next connection is refused at once.
    ASSERT_TRUE(waitUntil(
        [&] { return ask("GET / HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 503"); }, 5000));
    // The silent ones are closed, and the service serves again.
    for (QTcpSocket& socket : idle) {
        EXPECT_TRUE(waitUntil(
            [&socket] { return socket.state() == QAbstractSocket::UnconnectedState; }, 15000));
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            return ask("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                .startsWith("HTTP/1.1 200");
        },
        5000));
}

}  // namespace
