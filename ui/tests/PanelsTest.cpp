#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "account/OzraUser.h"
#include "shell/hub/ProcessValues.h"
#include "ui/panels/AboutWidget.h"
#include "ui/panels/GetAndroidAppUrl.h"
#include "ui/panels/UserInfoWidget.h"
#include "ui/panels/techSupWidget.h"
#include "ui/tests/UiTestApp.h"

namespace {

using uitest::waitUntil;

// A loopback HTTP server that answers every request with one canned reply
// and remembers the request line.
class CannedHttpServer {
public:
    // Port 0 lets the system pick a free port, which baseUrl() then reports, so the test needs no
    // fixed port.
    explicit CannedHttpServer(QByteArray reply) : reply_(std::move(reply)) {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            // A request can arrive in several pieces, so the bytes are gathered until the blank
            // line that ends the headers, and only then is the reply written. Using the socket as
            // context ends the connection when the socket is destroyed.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                request += socket->readAll();
                if (request.contains("\r\n\r\n")) {
                    socket->write(reply_);
                    // Closes only after the pending reply bytes have been written, so the client
                    // gets the whole body.
                    socket->disconnectFromHost();
                }
            });
        });
    }
    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    QByteArray request;

private:
    QByteArray reply_;
    QTcpServer server_;
};

QByteArray httpReply(int status, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// The phone-app link request: the query carries "key" first, then the
// signature of the empty parameter set; the reply's data.file_url becomes
// the address; an HTTP error raises the network-lag notice and keeps it.
TEST(PhoneAppLink, RequestAndReplies) {
    uitest::HubScope scope;
    QSignalSpy notices(&scope.hub, &OzraIntermidate::popupNotificationSig);
    struct Case {
        const char* name;
        QByteArray reply;
        QString expectedUrl;
        int notices;
    };
    // A 200 reply without a usable address still replaces the old one with an empty string, while
    // a 500 leaves "kept" in place and raises one notice.
    const Case cases[] = {
        {"answer",
         httpReply(200, R"({"code":200001,"data":{"file_url":"https://d.example/app.apk"}})"),
         QStringLiteral("https://d.example/app.apk"), 0},
        {"no data", httpReply(200, R"({"code":200001})"), QString(), 0},
        {"not JSON", httpReply(200, "<html>"), QString(), 0},
        {"server error", httpReply(500, "{}"), QStringLiteral("kept"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preset value makes both outcomes visible: a cleared address differs from "kept", and
        // a preserved one equals it.
        setAndroidAppDownloadUrl(QStringLiteral("kept"));
        // One spy serves all the cases, so notices from the case before must not be counted again.
        notices.clear();
        CannedHttpServer server(c.reply);
        int signatures = 0;
        // The signer is handed an empty map, so "key" travels in the query without being part of
        // what is signed.
        GetAndroidAppUrl requester(
            {server.baseUrl(), [&signatures](const QMap<QString, QString>& p) {
                 ++signatures;
                 EXPECT_TRUE(p.isEmpty());
                 return QStringLiteral("SIGNATURE");
             }});
        const QUrlQuery query(requester.requestUrl());
        // Stops the test here on a wrong count, since the next checks index items 0 and 1.
        ASSERT_EQ(query.queryItems().size(), 2);
        EXPECT_EQ(query.queryItems()[0],
                  qMakePair(QStringLiteral("key"), QStringLiteral("morvane_Androidapk")));
        EXPECT_EQ(query.queryItems()[1].first, QStringLiteral("sign"));
        requester.requestAppUrl();
        // The reply comes asynchronously and the server lives in this same thread, so events must
        // run until the address changes or a notice arrives; either one ends the wait.
        ASSERT_TRUE(waitUntil([&] {
            return androidAppDownloadUrl() != QStringLiteral("kept") || notices.count() > 0;
        }));
        EXPECT_TRUE(server.request.startsWith("GET /v1/GetDownload?key=morvane_Androidapk&sign="));
        EXPECT_EQ(androidAppDownloadUrl(), c.expectedUrl);
        EXPECT_EQ(notices.count(), c.notices);
        if (c.notices > 0) {
            EXPECT_EQ(notices.first().first().value<testDialogMsgCode>(), kMsgNetworkLag);
        }
    }
    setAndroidAppDownloadUrl(QString());
}

// With an empty service there is no link to build, and requestAppUrl() must still return normally.
TEST(PhoneAppLink, NothingIsSentWithoutAService) {
    uitest::app();
    GetAndroidAppUrl requester({});
    EXPECT_TRUE(requester.requestUrl().isEmpty());
    requester.requestAppUrl();
}

// The FAQ page follows the interface language's web code.
TEST(SupportPanel, HelpPageFollowsTheWebCode) {
    uitest::HubScope scope;
    techSupWidget panel;
    panel.setOfficialSiteUrl(QStringLiteral("https://www.example.com"));
    struct Case {
        const char* code;
        const char* page;
    };
    // English has no language segment in the path; other codes go in front of "faq", as in
    // /zh-CN/faq.
    for (const Case& c : {Case{"en", "https://www.example.com/faq?topic=pc"},
                          Case{"de", "https://www.example.com/de/faq?topic=pc"},
                          Case{"zh-CN", "https://www.example.com/zh-CN/faq?topic=pc"}}) {
        // The code changes after the panel was built, so the address has to be worked out on each
        // call.
        webLanguageCode() = QLatin1String(c.code);
        EXPECT_EQ(panel.onLoadCurLanguageFAQ(), QLatin1String(c.page));
    }
    webLanguageCode() = QStringLiteral("en");
    EXPECT_GE(panel.width(), 484);
    EXPECT_LE(panel.width(), 640);
}

TEST(SupportPanel, ShowsTheSupportContactAndKeepsItAcrossLanguages) {
    uitest::HubScope scope;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("group.png"));
    QImage qr(300, 300, QImage::Format_RGB32);
    qr.fill(Qt::black);
    ASSERT_TRUE(qr.save(picture));
    supportContact().techSupportEmail = QStringLiteral("help@example.com");
    supportContact().whatsAppGroupQrImagePath = picture;
    techSupWidget panel;
    EXPECT_EQ(panel.shownEmail(), QStringLiteral("help@example.com"));
    EXPECT_FALSE(panel.showsGroupPicture());
    // The e-mail is shown from construction, but the picture appears only after this call,
    // although its path was set before the panel was made.
    panel.onUpdateWhatsAppEmail();
    EXPECT_TRUE(panel.showsGroupPicture());
    panel.refreshLanguage(0);
    EXPECT_EQ(panel.shownEmail(), QStringLiteral("help@example.com"));
    // The stored path points into the temporary folder, which is deleted when the test ends.
    supportContact() = SupportContact{};
}

// The account panel shows the account, stays between 420 and 620 pixels
// wide, and signs out through the account object.
TEST(AccountPanel, ShowsTheAccountAndSignsOut) {
    uitest::HubScope scope;
    OzraUser user;
    UserInfoWidget panel;
    panel.setUser(&user);
    panel.setInvitationLink(QStringLiteral("https://www.example.com/download"));
    // 200 wide letters would stretch the panel far beyond 620 pixels, which puts the upper limit
    // to the test; the full name stays readable in the tooltip.
    signedInAccount().nickname = QString(200, QLatin1Char('W'));
    signedInAccount().email = QStringLiteral("a@example.com");
    panel.loadUserInfo(true);
    EXPECT_EQ(panel.avatarPath(), QStringLiteral(":/images/main/defaultavtar.png"));
    EXPECT_EQ(panel.nameLabel()->toolTip(), signedInAccount().nickname);
    EXPECT_EQ(panel.emailLabel()->text(), QStringLiteral("a@example.com"));
    EXPECT_EQ(panel.inviteField()->text(), QStringLiteral("https://www.example.com/download"));
    EXPECT_GE(panel.width(), 420);
    EXPECT_LE(panel.width(), 620);

    QSignalSpy expired(&user, &OzraUser::userExpiredSig);
    // Both flags are set and the panel is shown first, so the checks after the click prove that
    // signing out changed them.
    accountSignedIn().store(true);
    mainPopupOpen() = true;
    panel.show();
    panel.logoutButton()->click();
    EXPECT_FALSE(accountSignedIn().load());
    EXPECT_EQ(expired.count(), 1);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(mainPopupOpen());
    signedInAccount() = SignedInAccount{};
}

// The phone-app QR picture appears once it has been fetched, 110 x 110 at
// most and undistorted.
TEST(AboutWindow, ShowsTheQrPictureOnceFetched) {
    uitest::HubScope scope;
    AboutWidget about;
    // With no picture path set yet, the update must leave the label empty.
    about.onUpdateMobileAppQrCode();
    EXPECT_TRUE(about.qrLabel()->pixmap().isNull());
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(QImage(400, 200, QImage::Format_RGB32).save(picture));
    supportContact().appDownloadQrImagePath = picture;
    about.onUpdateMobileAppQrCode();
    // The 400 x 200 picture is scaled by 110 / 400 = 0.275, which gives 110 x 55 and keeps its
    // shape.
    EXPECT_EQ(about.qrLabel()->pixmap().size(), QSize(110, 55));
    EXPECT_TRUE(about.downloadPageUrl().isEmpty());
    about.setOfficialSiteUrl(QStringLiteral("https://www.example.com"));
    EXPECT_EQ(about.downloadPageUrl(), QStringLiteral("https://www.example.com/download"));
    supportContact() = SupportContact{};
}

}  // namespace
