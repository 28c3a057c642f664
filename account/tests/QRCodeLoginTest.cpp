// The QR-code login client against the local stand-in of the account
// service: scripted status sequences (a code, a confirmation without and
// with a token, two confirmations in flight, the end of an attempt), a
// login a person confirms on the service's own page, the time-out and the
// deadline that end every request, and logs that never carry a token,
// identifier or reply body.
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "account/OzraUser.h"
#include "account/QRCodeLoginManager.h"
#include "account/tests/AccountTestSupport.h"
#include "shell/hub/ProcessValues.h"
#include "tools/account_service/LocalAccountService.h"

namespace {

using account::testing::encoded;
using account::testing::LogRecorder;
using account::testing::picture;
using account::testing::testApp;
using account::testing::waitUntil;
using tools::account::LocalAccountService;

// Short enough for scripted sequences of several polls to finish quickly, and far below the
// default transfer time-out of 10000 ms, so a second poll goes out while the first is still open.
constexpr int kFastPollMs = 40;

// The avatar address is empty, so a sign-in with this data names no picture to fetch. An empty
// `token` makes the reply of a confirmation that does not carry one yet.
QJsonObject accountData(const QString& token) {
    return QJsonObject{{"avatar", ""},      {"token", token},
                       {"user_id", "u-41"}, {"mobile", "+100200300"},
                       {"nickname", "Ada"}, {"email", "ada@example.test"}};
}

// The service reports the authorization it received as a hash, so the expected token is hashed for
// the comparison.
QString sha256(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Index of the first logged request to `path`, -1 when none.
int firstIndexOf(const QList<LocalAccountService::Request>& requests, const QString& path) {
    for (int i = 0; i < requests.size(); ++i) {
        if (requests[i].path == path) {
            return i;
        }
    }
    return -1;
}

// Joins the local service, a user and the login manager. A test that wants other limits sets
// timeoutMs_ or deadlineMs_ before start(), which reads them once. manager_ is declared last and
// so destroyed first, while the user it points to and the service still exist.
class QRCodeLogin : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        signedInAccount() = SignedInAccount{};
        accountSignedIn().store(false);
        // An ordinary black PNG, not a readable QR code; the tests compare its bytes only.
        qrPicture_ = encoded(picture(33, 33, Qt::black), "PNG");
    }
    void TearDown() override {
        signedInAccount() = SignedInAccount{};
        accountSignedIn().store(false);
    }

    bool start(QJsonObject scenario) {
        if (!service_.start(scenario)) {
            return false;
        }
        // Built after the service has started and fully set up before it is handed over, since
        // this local object ends with the function.
        shell::AccountServiceRequests requests(service_.baseUrl(), service_.suffix());
        requests.setTransferTimeoutMs(timeoutMs_);
        requests.setReplyDeadlineMs(deadlineMs_);
        manager_.setService(requests);
        manager_.setUser(&user_);
        manager_.setPollIntervalMs(kFastPollMs);
        return true;
    }

    // The scripted answer to a QR-code request: an identifier, and the picture as a base64 data
    // URL. The manager has to strip the prefix before decoding.
    QJsonObject qrReply(const QString& uuid) const {
        return QJsonObject{
            {"code", 200001},
            {"data", QJsonObject{{"uuid", uuid},
                                 {"qrcode", QStringLiteral("data:image/png;base64,") +
                                                QString::fromLatin1(qrPicture_.toBase64())}}}};
    }

    void expectDripEndsAtDeadline(const QString& path, const QString& logged, int kept);

    // The two limits differ: the transfer time-out ends a request on which nothing moves, while
    // the deadline ends one that has not completed in time even though bytes keep coming.
    int timeoutMs_ = 10000;
    int deadlineMs_ = shell::AccountServiceRequests::kDefaultReplyDeadlineMs;
    QByteArray qrPicture_;
    LocalAccountService service_;
    OzraUser user_;
    QRCodeLoginManager manager_;
};

// The script leads through the whole login. Status 200100 keeps the poll going, 200200 without a
// token does so too, and only 200200 with a token starts the confirmations. Two of these are
// answered together, and the account must still be handed over once.
TEST_F(QRCodeLogin, ScriptedAttemptSignsInExactlyOnce) {
    const QJsonObject scenario{
        {"qrcode", qrReply(QStringLiteral("attempt-1"))},
        {"check_status",
         QJsonArray{QJsonObject{{"code", 200100}},
                    QJsonObject{{"code", 200200}, {"data", accountData(QString())}},
                    QJsonObject{{"code", 200200}, {"data", accountData("tok-qr-1")}}}},
        {"valid_qrcode", QJsonArray{QJsonObject{{"code", 200200}}}},
        // Both confirmations are answered only once two are in flight.
        {"batch", QJsonObject{{"/v1/ValidQrcode", 2}}}};
    if (!start(scenario)) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    LogRecorder log;
    QSignalSpy pictures(&manager_, &QRCodeLoginManager::qrCodeReceived);
    QSignalSpy loaded(&user_, &OzraUser::updateUsberBtnAvtarSig);
    manager_.requestQRCode();
    ASSERT_TRUE(waitUntil([&] {
        return service_.requestsTo(QStringLiteral("/v1/ValidQrcode")).size() >= 2 &&
               loaded.count() > 0;
    })) << service_.errorOutput().toStdString();
    // Both confirmations answered 200200 have been handled.
    ASSERT_TRUE(waitUntil([&] {
        // Counts the confirmations answered with HTTP status 200. At least two are needed, with no
        // more than one reply still open at the manager; otherwise the count of hand-overs below
        // could be taken before the second one was handled.
        int answered = 0;
        for (const auto& r : service_.requestsTo(QStringLiteral("/v1/ValidQrcode"))) {
            answered += r.status == 200 ? 1 : 0;
        }
        return answered >= 2 && manager_.repliesAlive() <= 1;
    }));
    EXPECT_EQ(loaded.count(), 1) << "two confirmations hand over once";
    EXPECT_FALSE(manager_.statusPolling());
    EXPECT_FALSE(manager_.confirmationPolling());

    ASSERT_EQ(pictures.count(), 1);
    EXPECT_EQ(pictures[0][0].toByteArray(), qrPicture_) << "the data-URL prefix is removed";
    // The identifier is kept after the login; in these tests it is a new request that clears it.
    EXPECT_EQ(manager_.uuid(), QStringLiteral("attempt-1"));
    const SignedInAccount& account = signedInAccount();
    EXPECT_EQ(account.token, QStringLiteral("tok-qr-1"));
    EXPECT_EQ(account.userId, QStringLiteral("u-41"));
    EXPECT_EQ(account.phoneNumber, QStringLiteral("+100200300"));
    EXPECT_EQ(account.nickname, QStringLiteral("Ada"));
    EXPECT_EQ(account.email, QStringLiteral("ada@example.test"));
    EXPECT_TRUE(accountSignedIn().load());

    // A 200200 without a token kept the status poll going and sent no
    // confirmation: the first ValidQrcode follows the third status.
    const auto requests = service_.requests();
    int statusesBefore = 0;
    // Without a confirmation this is -1, the loop does not run, and the count of 0 fails the check
    // below.
    const int firstConfirmation = firstIndexOf(requests, QStringLiteral("/v1/ValidQrcode"));
    for (int i = 0; i < firstConfirmation; ++i) {
        statusesBefore += requests[i].path == QStringLiteral("/v1/CheckStatus") ? 1 : 0;
    }
    // The token comes with the third status answer, so three status requests are the minimum.
    // There may be more, as polls do not wait for the answer to the one before.
    EXPECT_GE(statusesBefore, 3);
    for (const auto& request : requests) {
        if (request.path.startsWith(QStringLiteral("/v1/"))) {
            // Requests of the service's interface have to carry a signature that the service
            // accepts; other paths are left out of this check.
            EXPECT_TRUE(request.signOk) << request.path.toStdString();
        }
        // The token goes out with confirmations only; requests for the code or its status must
        // carry no authorization at all.
        if (request.path == QStringLiteral("/v1/ValidQrcode")) {
            EXPECT_EQ(request.authorizationSha256, sha256(QStringLiteral("tok-qr-1")));
        } else {
            EXPECT_FALSE(request.authorization) << request.path.toStdString();
        }
    }
    // "200200" stands for the reply body: it occurs in the scripted answers, so finding it in the
    // log would mean that a body was written there.
    for (const char* secret : {"tok-qr-1", "attempt-1", "ada@example.test", "200200"}) {
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret << " reached the log";
    }
}

// Status 2100008 ends the attempt: the poll stops by itself, no confirmation is sent, and nobody
// is signed in.
TEST_F(QRCodeLogin, ExpiredAttemptStopsPolling) {
    const QJsonObject scenario{{"qrcode", qrReply(QStringLiteral("attempt-2"))},
                               {"check_status", QJsonArray{QJsonObject{{"code", 200100}},
                                                           QJsonObject{{"code", 2100008}}}}};
    if (!start(scenario)) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    QSignalSpy loaded(&user_, &OzraUser::updateUsberBtnAvtarSig);
    manager_.requestQRCode();
    // First waits for the poll to start. Before that statusPolling() is false as well, and the
    // next wait would pass at once.
    ASSERT_TRUE(waitUntil([&] { return manager_.statusPolling(); }));
    ASSERT_TRUE(waitUntil([&] { return !manager_.statusPolling(); }));
    EXPECT_FALSE(manager_.confirmationPolling());
    EXPECT_TRUE(service_.requestsTo(QStringLiteral("/v1/ValidQrcode")).isEmpty());
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_FALSE(accountSignedIn().load());
}

// A reply without an identifier still shows its picture, but there is nothing to poll for, so the
// login fails. A refused request shows no picture at all. Each case has its own failure text, and
// neither may start the status poll.
TEST_F(QRCodeLogin, UnusableQrCodes) {
    struct Case {
        const char* name;
        QJsonObject reply;
        bool picture;
        const char* failure;
    };
    const QString base64 = QString::fromLatin1(qrPicture_.toBase64());
    const Case cases[] = {
        {"no identifier", QJsonObject{{"code", 200001}, {"data", QJsonObject{{"qrcode", base64}}}},
         true, "二维码数据异常"},
        {"refused", QJsonObject{{"code", 4003}, {"error_code", 17}}, false, "获取二维码失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own service and manager, so no script or attempt carries over. The
        // manager is declared later and is destroyed while its service still exists.
        LocalAccountService service;
        if (!service.start(QJsonObject{{"qrcode", c.reply}})) {
            GTEST_FAIL() << "the local account service could not be started";
        }
        QRCodeLoginManager manager;
        manager.setService(shell::AccountServiceRequests(service.baseUrl(), service.suffix()));
        QSignalSpy pictures(&manager, &QRCodeLoginManager::qrCodeReceived);
        QSignalSpy failed(&manager, &QRCodeLoginManager::loginFailed);
        manager.requestQRCode();
        ASSERT_TRUE(waitUntil([&] { return failed.count() > 0; }));
        EXPECT_EQ(failed[0][0].toString(), QString::fromUtf8(c.failure));
        EXPECT_EQ(pictures.count(), c.picture ? 1 : 0);
        EXPECT_FALSE(manager.statusPolling());
        if (c.picture) {
            // Without the data-URL prefix the value is decoded unchanged.
            EXPECT_EQ(pictures[0][0].toByteArray(), qrPicture_);
        }
    }
}

// With an empty scenario the service runs its own login flow instead of a script, and
// confirmLogin() takes the person's part. This covers the path from a generated picture to a
// signed-in account.
TEST_F(QRCodeLogin, PersonConfirmsOnTheServicePage) {
    if (!start(QJsonObject{})) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    QSignalSpy pictures(&manager_, &QRCodeLoginManager::qrCodeReceived);
    QSignalSpy loaded(&user_, &OzraUser::updateUsberBtnAvtarSig);
    manager_.requestQRCode();
    ASSERT_TRUE(waitUntil([&] { return pictures.count() > 0; }))
        << service_.errorOutput().toStdString();
    // Checks that the bytes decode as an image; what the code says is not read.
    EXPECT_FALSE(QImage::fromData(pictures[0][0].toByteArray()).isNull())
        << "the service hands out a QR picture";
    ASSERT_TRUE(waitUntil([&] { return manager_.statusPolling(); }));
    EXPECT_EQ(loaded.count(), 0) << "nobody has confirmed yet";

    // The identifier ties the confirmation to this attempt, so it can be sent only once the
    // manager has received its QR code.
    ASSERT_TRUE(service_.confirmLogin(manager_.uuid(), QStringLiteral("Grace"),
                                      QStringLiteral("grace@example.test")));
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
    EXPECT_EQ(signedInAccount().nickname, QStringLiteral("Grace"));
    EXPECT_EQ(signedInAccount().email, QStringLiteral("grace@example.test"));
    // The service makes up the token here, so only its presence can be checked.
    EXPECT_FALSE(signedInAccount().token.isEmpty());
    EXPECT_TRUE(signedInAccount().avatarUrl.startsWith(service_.baseUrl()));
    EXPECT_TRUE(loaded[0][0].toBool()) << "no cached avatar yet";
}

// A second request made while the first attempt is polling must start from nothing: poll stopped,
// identifier and account data cleared, then a new identifier and a second picture.
TEST_F(QRCodeLogin, NewAttemptClearsTheOldOne) {
    if (!start(QJsonObject{})) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    QSignalSpy pictures(&manager_, &QRCodeLoginManager::qrCodeReceived);
    manager_.requestQRCode();
    ASSERT_TRUE(waitUntil([&] { return manager_.statusPolling(); }));
    const QString first = manager_.uuid();
    // Put in by hand, since nobody has confirmed and the account would be empty anyway; the checks
    // below would then show nothing.
    signedInAccount().token = QStringLiteral("stale-token");
    signedInAccount().userId = QStringLiteral("stale-user");

    manager_.requestQRCode();
    // This and the next three checks run before any event is handled, so requestQRCode() has to
    // clear the old attempt itself and not when the new reply arrives.
    EXPECT_FALSE(manager_.statusPolling());
    EXPECT_TRUE(manager_.uuid().isEmpty());
    EXPECT_TRUE(signedInAccount().token.isEmpty());
    EXPECT_TRUE(signedInAccount().userId.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return manager_.statusPolling(); }));
    EXPECT_NE(manager_.uuid(), first);
    EXPECT_EQ(pictures.count(), 2);
}

// The status path accepts requests and never answers. Five of them must go out all the same, so an
// open or failed poll does not hold back the next one.
TEST_F(QRCodeLogin, RequestsToAServiceThatNeverAnswersEnd) {
    // Set before start(), which passes it on; a later change would have no effect on the manager.
    timeoutMs_ = 300;
    if (!start(QJsonObject{{"qrcode", qrReply(QStringLiteral("attempt-3"))},
                           {"hang", QJsonArray{"/v1/CheckStatus"}}})) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    manager_.requestQRCode();
    ASSERT_TRUE(waitUntil(
        [&] { return service_.requestsTo(QStringLiteral("/v1/CheckStatus")).size() >= 5; }));
    // Polling stops first. With a new request every 40 ms, the number of open replies might not
    // reach zero.
    manager_.stopPolling();
    // Every poll has its transfer time-out: none stays open.
    EXPECT_TRUE(waitUntil([&] { return manager_.repliesAlive() == 0; }))
        << manager_.repliesAlive() << " replies still open";
}

// A service that drips its answers a byte a second: the transfer time-out
// never fires, and each reply ends at its deadline instead, logged, with
// nothing of it used. `kept`: replies the manager still holds afterwards
// (a failed QR code stays pending until the next attempt).
void QRCodeLogin::expectDripEndsAtDeadline(const QString& path, const QString& logged, int kept) {
    // The transfer time-out stays at 10000 ms. A byte each second keeps that from expiring, so the
    // 800 ms deadline is the only limit that can end the reply.
    deadlineMs_ = 800;
    QJsonObject scenario{{"drip", QJsonObject{{path, QJsonObject{{"interval", 1.0}}}}}};
    const bool qrCodeDrips = path == QLatin1String("/v1/GetQrcode");
    if (!qrCodeDrips) {
        // Status polls begin only after a complete QR-code reply, so that one is scripted whole
        // when the status path is the one that drips.
        scenario.insert("qrcode", qrReply(QStringLiteral("attempt-4")));
    }
    if (!start(scenario)) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    LogRecorder log;
    QSignalSpy pictures(&manager_, &QRCodeLoginManager::qrCodeReceived);
    manager_.requestQRCode();
    // Each dripped reply is logged once the service saw the client go.
    ASSERT_TRUE(waitUntil([&] { return service_.requestsTo(path).size() >= (qrCodeDrips ? 1 : 2); },
                          30000));
    // No new polls from here on, so the number of open replies can settle at `kept`.
    manager_.stopPolling();
    EXPECT_TRUE(waitUntil([&] { return manager_.repliesAlive() == kept; }, 15000))
        << manager_.repliesAlive() << " replies still open";
    // `logged` is the start of the message, which differs with the request; the rest, with the
    // configured 800 ms, is the same for both.
    EXPECT_TRUE(
        log.contains(logged + QStringLiteral(" the reply was not complete within its deadline "
                                             "of 800 ms")))
        << log.lines().join('\n').toStdString();
    // At one byte a second hardly more than one byte fits into 800 ms; the bound of 10 leaves room
    // for delays and still rules out a full reply.
    EXPECT_LT(service_.requestsTo(path)[0].sent, 10);
    EXPECT_FALSE(accountSignedIn().load());
    // A QR code that was cut off must not be shown. In the other case its reply came whole, so
    // there is exactly one picture.
    EXPECT_EQ(pictures.count(), qrCodeDrips ? 0 : 1);
}

// The reply to the QR-code request itself is cut off, and the manager goes on holding it, hence 1.
TEST_F(QRCodeLogin, QrCodeThatDripsEndsAtItsDeadline) {
    expectDripEndsAtDeadline(QStringLiteral("/v1/GetQrcode"),
                             QStringLiteral("get login qrcode failed!"), 1);
}

// The QR code arrives, then each status reply runs into the deadline. After polling has stopped
// none of them is held, hence 0.
TEST_F(QRCodeLogin, StatusPollsThatDripEndAtTheirDeadline) {
    expectDripEndsAtDeadline(QStringLiteral("/v1/CheckStatus"),
                             QStringLiteral("CheckStatus network error:"), 0);
}

}  // namespace
