// The support contact against the local stand-in of the account service:
// the signed request, the contact fields, the two pictures cached under
// fixed names only when they are images from an allowed address; the help
// page address; the sign-in suggestion's timer.
#include <functional>
#include <memory>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/support/HelpPage.h"
#include "shell/support/LoginSuggestion.h"
#include "shell/support/SupportContactService.h"
#include "shell/support/tests/ManualTimers.h"
#include "shell/tests/TestApp.h"
#include "tools/account_service/LocalAccountService.h"

namespace {

using shell::AccountServiceRequests;
using shell::SupportContactService;
using shell::testing::testApp;
using shell::testing::waitUntil;
using tools::account::LocalAccountService;

// The buffer writes straight into the local array through its pointer, so the array holds the
// whole encoded picture once save() returns. The format argument alone decides the encoding, which
// lets a test serve JPG bytes under any name or declared type.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage picture(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A file that cannot be opened reads as an empty array, so comparing it with the known bytes of a
// picture fails the check instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a temporary folder, a hub, a local account service and recorders for what the
// hooks report. SetUp() prepares the pictures to serve, start() launches the service and builds
// the contact object on it, and requestAndSettle() runs one request to its end. A test that does
// not use start() has to fill support_ itself before it calls requestAndSettle().
class SupportContactTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        // The hub is reached through a process-wide pointer, so it is set before a test can
        // connect to its signals or trigger them.
        setOzraHub(&hub_);
        // The contact is process-wide too. Without this reset, an address or picture path left by
        // one test could satisfy the checks of the next.
        supportContact() = SupportContact{};
        configFolder_ = dir_.filePath(QStringLiteral("config"));
        pictureFolder_ = dir_.filePath(QStringLiteral("pictures"));
        files_.insert(QStringLiteral("group.png"),
                      serve(QStringLiteral("group.png"), encoded(picture(40, 40, Qt::green), "PNG"),
                            QStringLiteral("image/png")));
        // A JPEG the server calls a PNG: accepted by its content.
        files_.insert(QStringLiteral("app.jpg"),
                      serve(QStringLiteral("app.jpg"), encoded(picture(30, 20, Qt::blue), "JPG"),
                            QStringLiteral("image/png")));
        // The declared type says PNG but the bytes are HTML. It is the counterpart of the JPEG
        // above: both carry the same label, and only the content tells them apart.
        files_.insert(QStringLiteral("page.html"),
                      serve(QStringLiteral("page.html"), QByteArray("<html>not a picture</html>"),
                            QStringLiteral("image/png")));
    }
    // hub_ is a member and dies with the fixture, after TearDown(). The global pointer has to be
    // cleared first or it would dangle into the next test.
    void TearDown() override { setOzraHub(nullptr); }

    // Stores the bytes on disk and returns the entry the service needs to serve them: where they
    // lie and which type to declare. The type is passed on unchecked, so it may contradict the
    // bytes. For example, group.png is stored as served-group.png.
    QJsonObject serve(const QString& name, const QByteArray& bytes, const QString& type) {
        const QString path = dir_.filePath(QStringLiteral("served-") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QJsonObject{{"path", path}, {"type", type}};
    }

    // Starts the service with a reply naming the two pictures, and a
    // support contact on it; false when the service cannot run here.
    bool start(const QJsonObject& data, QJsonObject extra = {}) {
        // extra is taken by value and only these two entries are set, so scenario parts such as
        // "hang", "drip" or "redirect" given by the test stay in force. The code 200001 marks the
        // reply as accepted.
        extra.insert(QStringLiteral("support_config"),
                     QJsonObject{{"code", 200001}, {"data", data}});
        extra.insert(QStringLiteral("files"), files_);
        if (!service_.start(extra)) {
            return false;
        }
        // The requests object is built only after the service has started, so that it takes the
        // address and signing suffix of the running service.
        AccountServiceRequests requests(service_.baseUrl(), service_.suffix());
        requests.setTransferTimeoutMs(timeoutMs_);
        SupportContactService::Hooks hooks;
        // The hooks only record what they are told. Tests can then check how often each was called
        // and with what, and that none was called when nothing should change.
        hooks.storeEmail = [this](const QString& email) { storedEmails_ << email; };
        hooks.refreshSupportWindow = [this] { ++refreshes_; };
        hooks.notify = [this](testDialogMsgCode code) { notices_ << code; };
        support_ =
            std::make_unique<SupportContactService>(requests, configFolder_, pictureFolder_, hooks);
        return true;
    }

    // The spy is connected before the request is made, so a settled signal that comes early is
    // still counted. An ASSERT failing here leaves only this helper; the calling test goes on to
    // its own checks.
    void requestAndSettle() {
        QSignalSpy settled(support_.get(), &SupportContactService::settled);
        ASSERT_TRUE(support_->requestSupportContact(QStringLiteral("tok-support")));
        ASSERT_TRUE(waitUntil([&] { return settled.count() > 0; }, 30000));
    }

    QString url(const char* file) const {
        return service_.baseUrl() + QStringLiteral("/files/") + QLatin1String(file);
    }

    // Members are destroyed in reverse order, so the folder, declared first, is removed only after
    // the service and the contact object that use files in it are gone. The hub outlives the
    // contact object for the same reason.
    QTemporaryDir dir_;
    OzraIntermidate hub_;
    LocalAccountService service_;
    QJsonObject files_;
    QString configFolder_;
    QString pictureFolder_;
    // start() reads this value, so a test that wants a shorter time-out must change it before
    // calling start().
    int timeoutMs_ = AccountServiceRequests::kDefaultTransferTimeoutMs;
    std::unique_ptr<SupportContactService> support_;
    QStringList storedEmails_;
    int refreshes_ = 0;
    QList<testDialogMsgCode> notices_;
};

TEST_F(SupportContactTest, ContactAndBothPicturesArrive) {
    QJsonObject data{{"email", "help@example.test"},
                     {"whatapp_qun", "{base}/files/group.png"},
                     {"download_qrcode", "{base}/files/app.jpg"}};
    if (!start(data)) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    // Both spies are attached before the request, since the signals are sent while it is being
    // handled and would otherwise be missed.
    QSignalSpy groupShown(&hub_, &OzraIntermidate::updateWhatsAppSig);
    QSignalSpy appShown(&hub_, &OzraIntermidate::updateMobileAppQrCodeSig);
    requestAndSettle();

    EXPECT_EQ(supportContact().techSupportEmail, QStringLiteral("help@example.test"));
    EXPECT_EQ(storedEmails_, QStringList{QStringLiteral("help@example.test")});
    EXPECT_EQ(refreshes_, 1);
    EXPECT_TRUE(notices_.isEmpty());
    // The group picture: its bytes as received, beside the settings file.
    const QString groupCache = configFolder_ + QStringLiteral("/WhatsAppGroup.cache");
    EXPECT_EQ(support_->whatsAppGroupCachePath(), groupCache);
    // Compared byte for byte with the served file, so decoding the picture and saving it again
    // would fail here even if it looked the same.
    EXPECT_EQ(readAll(groupCache), readAll(files_["group.png"].toObject()["path"].toString()));
    EXPECT_EQ(supportContact().whatsAppGroupQrImagePath, groupCache);
    EXPECT_EQ(groupShown.count(), 1);
    // The phone-app picture: a PNG under its fixed name, whatever it was.
    const QString appPicture = pictureFolder_ + QStringLiteral("/appQrCode.png");
    EXPECT_EQ(supportContact().appDownloadQrImagePath, appPicture);
    QImage stored;
    // The service delivered JPEG bytes, so loading the file strictly as PNG shows that it was
    // converted. The size of 30 by 20 also tells it apart from the group picture, which is 40 by
    // 40.
    ASSERT_TRUE(stored.loadFromData(readAll(appPicture), "PNG"));
    EXPECT_EQ(stored.size(), QSize(30, 20));
    EXPECT_EQ(appShown.count(), 1);
    // The exact listing also catches a leftover temporary or differently named file.
    EXPECT_EQ(QDir(pictureFolder_).entryList(QDir::Files), QStringList{"appQrCode.png"});

    // The service saw one signed request with the token.
    const auto requests = service_.requestsTo(QStringLiteral("/v1/GetSupportConfig"));
    // requestsTo() is asked for this one path, so the two picture downloads do not add to the
    // count.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].signOk);
    EXPECT_TRUE(requests[0].authorization);
}

// Each way a picture can be wrong leaves the pictures of an earlier run in
// place and writes nothing.
TEST_F(SupportContactTest, BadPicturesLeaveTheEarlierOnesInUse) {
    struct Case {
        const char* name;
        const char* address;  // "{base}" is the service
        bool reachesService;
    };
    const Case cases[] = {
        {"not an image", "{base}/files/page.html", true},
        {"missing", "{base}/files/none.png", true},
        {"never answers", "{base}/files/slow.png", true},
        // A byte every 100 ms never meets the transfer time-out.
        {"drips past its deadline", "{base}/files/group.png", true},
        {"plain http off the machine", "http://pictures.example.test/group.png", false},
        {"redirect off the machine", "{base}/files/away.png", true},
    };
    // Set before start(), which reads it. 400 ms is short enough to give up on the hanging address
    // quickly, yet longer than the 100 ms between dripped bytes, so the drip case can end only by
    // the reply deadline.
    timeoutMs_ = 400;
    const QJsonObject extra{
        {"hang", QJsonArray{"/files/slow.png"}},
        {"drip", QJsonObject{{"/files/group.png", QJsonObject{{"interval", 0.1}}}}},
        {"redirect", QJsonObject{{"/files/away.png", "http://example.test/a.png"}}}};
    // The contact itself; every case then asks its own service.
    if (!start(QJsonObject{{"email", "help@example.test"}}, extra)) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    QDir().mkpath(configFolder_);
    QDir().mkpath(pictureFolder_);
    // The sizes 8 by 8 and 9 by 9 match neither each other nor a served picture, so an overwritten
    // or swapped file shows up in the byte comparison.
    const QByteArray earlierGroup = encoded(picture(8, 8, Qt::red), "PNG");
    const QByteArray earlierApp = encoded(picture(9, 9, Qt::red), "PNG");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile group(support_->whatsAppGroupCachePath());
        ASSERT_TRUE(group.open(QIODevice::WriteOnly | QIODevice::Truncate));
        group.write(earlierGroup);
        group.close();
        QFile app(support_->appQrCodePath());
        ASSERT_TRUE(app.open(QIODevice::WriteOnly | QIODevice::Truncate));
        app.write(earlierApp);
        app.close();
        // Starts each case as a fresh run would: the contact is emptied and then filled from the
        // cache. This puts the group picture's path back in use, while the phone-app path stays
        // empty.
        supportContact() = SupportContact{};
        support_->loadCachedSupportContact(QString());
        ASSERT_EQ(supportContact().whatsAppGroupQrImagePath, support_->whatsAppGroupCachePath());

        // Both pictures named by this case's address.
        QJsonObject reply{{"email", "help@example.test"},
                          {"whatapp_qun", QString::fromLatin1(c.address)},
                          {"download_qrcode", QString::fromLatin1(c.address)}};
        // A service per case starts with an empty request log, so the count below belongs to this
        // case alone. It takes over the suffix of the fixture's service.
        LocalAccountService caseService(service_.suffix());
        QJsonObject scenario = extra;
        scenario.insert(QStringLiteral("support_config"),
                        QJsonObject{{"code", 200001}, {"data", reply}});
        scenario.insert(QStringLiteral("files"), files_);
        ASSERT_TRUE(caseService.start(scenario));
        AccountServiceRequests requests(caseService.baseUrl(), caseService.suffix());
        requests.setTransferTimeoutMs(timeoutMs_);
        // At one byte per 100 ms about 15 bytes arrive in 1500 ms. A PNG's signature and header
        // chunk alone take 33, so the dripped picture cannot be complete by then.
        requests.setReplyDeadlineMs(1500);
        // Only the requests are swapped; the folders and hooks of the contact object stay the
        // same, so it works on the earlier pictures written above.
        support_->requests() = requests;
        requestAndSettle();

        EXPECT_EQ(readAll(support_->whatsAppGroupCachePath()), earlierGroup);
        EXPECT_EQ(readAll(support_->appQrCodePath()), earlierApp);
        EXPECT_EQ(supportContact().whatsAppGroupQrImagePath, support_->whatsAppGroupCachePath());
        // The cached load did not set this path and no good picture arrived, so it must still be
        // empty although the file itself exists.
        EXPECT_TRUE(supportContact().appDownloadQrImagePath.isEmpty());
        // A dripped picture is logged once the service saw the client go.
        if (c.reachesService) {
            EXPECT_TRUE(waitUntil([&] { return caseService.requests().size() > 1; }, 15000));
        }
        // One logged request is the contact request itself; the rest are for pictures. For the
        // plain http address the log holds just that one, giving 1 - 1 = 0, which shows the
        // address was refused before it was asked for.
        const int pictureRequests = static_cast<int>(caseService.requests().size()) - 1;
        EXPECT_EQ(pictureRequests > 0, c.reachesService);
        // A failed download must not leave a partial or temporary file in either folder.
        EXPECT_EQ(QDir(pictureFolder_).entryList(QDir::Files), QStringList{"appQrCode.png"});
        EXPECT_EQ(QDir(configFolder_).entryList(QDir::Files), QStringList{"WhatsAppGroup.cache"});
    }
}

// The reply names only the group picture. The e-mail and the phone-app picture are both missing,
// and each queues its own notice, hence two equal entries in the expected list.
TEST_F(SupportContactTest, MissingFieldsQueueNoticeTwentyFourAndTheRestStillComes) {
    QJsonObject data{{"whatapp_qun", "{base}/files/group.png"}};
    if (!start(data)) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    // An address is put in beforehand so that the check below can tell a value left alone from one
    // that was cleared.
    supportContact().techSupportEmail = QStringLiteral("earlier@example.test");
    requestAndSettle();
    EXPECT_EQ(notices_, (QList<testDialogMsgCode>{kMsgSupportContactUnavailable,
                                                  kMsgSupportContactUnavailable}));
    EXPECT_EQ(supportContact().techSupportEmail, QStringLiteral("earlier@example.test"));
    EXPECT_TRUE(storedEmails_.isEmpty());
    EXPECT_FALSE(supportContact().whatsAppGroupQrImagePath.isEmpty());
}

// A reply that is refused, broken or too slow is dropped as a whole: no address, no notice. This
// differs from an accepted reply with missing fields, which does queue notices.
TEST_F(SupportContactTest, RefusedOrBrokenRepliesChangeNothing) {
    struct Case {
        const char* name;
        QJsonObject scenario;
    };
    const Case cases[] = {
        {"refused code", QJsonObject{{"support_config", QJsonObject{{"code", 500}}}}},
        {"HTTP error", QJsonObject{{"status", QJsonObject{{"/v1/GetSupportConfig", 500}}}}},
        {"not an object", QJsonObject{{"support_config", QJsonArray{1, 2}}}},
        {"dripping past its deadline",
         QJsonObject{
             {"drip", QJsonObject{{"/v1/GetSupportConfig", QJsonObject{{"interval", 0.1}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's start() is not used here because it always puts an accepted support_config
        // into the scenario, which would replace the faulty one under test.
        LocalAccountService service;
        if (!service.start(c.scenario)) {
            GTEST_FAIL() << "the local account service could not be started";
        }
        SupportContactService::Hooks hooks;
        hooks.notify = [this](testDialogMsgCode code) { notices_ << code; };
        AccountServiceRequests requests(service.baseUrl(), service.suffix());
        requests.setReplyDeadlineMs(1500);
        support_ =
            std::make_unique<SupportContactService>(requests, configFolder_, pictureFolder_, hooks);
        supportContact() = SupportContact{};
        requestAndSettle();
        EXPECT_TRUE(supportContact().techSupportEmail.isEmpty());
        EXPECT_TRUE(notices_.isEmpty());
        // A dripped reply is logged once the service saw the client go.
        EXPECT_TRUE(waitUntil([&] { return !service.requests().isEmpty(); }, 15000));
        // Exactly one request means that the failed call was not repeated and that no picture was
        // asked for.
        EXPECT_EQ(service.requests().size(), 1);
    }
}

TEST_F(SupportContactTest, CachedContactOfAnEarlierRun) {
    // Loading the cache needs no service, so default requests and empty hooks are enough. Without
    // a token the request is turned down at once and returns false.
    SupportContactService support(AccountServiceRequests(), configFolder_, pictureFolder_, {});
    EXPECT_FALSE(support.requestSupportContact(QString()));
    // An address of blanks counts as none, and with no cache file on disk the picture path stays
    // empty as well.
    support.loadCachedSupportContact(QStringLiteral("   "));
    EXPECT_TRUE(supportContact().techSupportEmail.isEmpty());
    EXPECT_TRUE(supportContact().whatsAppGroupQrImagePath.isEmpty());
    // SetUp() only works out the folder's path, so the folder has to be made before the file can
    // be opened.
    QDir().mkpath(configFolder_);
    QFile cache(support.whatsAppGroupCachePath());
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write(encoded(picture(8, 8, Qt::black), "PNG"));
    cache.close();
    // The blanks around the address are trimmed, and the picture path is set now that the cache
    // file exists.
    support.loadCachedSupportContact(QStringLiteral("  kept@example.test "));
    EXPECT_EQ(supportContact().techSupportEmail, QStringLiteral("kept@example.test"));
    EXPECT_EQ(supportContact().whatsAppGroupQrImagePath, support.whatsAppGroupCachePath());
}

// English pages sit directly under the origin, while other languages put their code in front, so
// "de" gives /de/guide. An empty origin gives an empty address rather than a relative one.
TEST(HelpPageTest, AddressByInterfaceLanguage) {
    struct Case {
        const char* origin;
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"https://www.example.test", "en", "https://www.example.test/guide?topic=pc"},
        {"https://www.example.test", "de", "https://www.example.test/de/guide?topic=pc"},
        {"http://127.0.0.1:8000", "zh-TW", "http://127.0.0.1:8000/zh-TW/guide?topic=pc"},
        {"", "en", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::helpPageUrl(QLatin1String(c.origin), QLatin1String(c.code)).toString(),
                  QLatin1String(c.expected))
            << c.code;
    }
    // The opener is passed in, so the test catches the address instead of starting a browser.
    QUrl opened;
    EXPECT_TRUE(shell::openHelpPage(QStringLiteral("https://www.example.test"),
                                    QStringLiteral("fr"), [&](const QUrl& url) {
                                        opened = url;
                                        return true;
                                    }));
    EXPECT_EQ(opened.toString(), QStringLiteral("https://www.example.test/fr/guide?topic=pc"));
    // With no origin the opener must not be called at all. If it were, the failure inside it would
    // be reported even though it returns true.
    EXPECT_FALSE(shell::openHelpPage(QString(), QStringLiteral("fr"), [&](const QUrl&) {
        ADD_FAILURE() << "nothing to open";
        return true;
    }));
}

TEST(LoginSuggestionTest, OffersEveryTwentySecondsUntilStopped) {
    // Declared before the suggestion so that it is destroyed after it: a timer takes itself off
    // the clock's list in its destructor.
    shell::testing::ManualTimers clock;
    int offers = 0;
    shell::LoginSuggestion suggestion([&] { ++offers; }, clock.factory());
    EXPECT_FALSE(suggestion.running());
    suggestion.start();
    ASSERT_EQ(clock.timers_.size(), 1u);
    EXPECT_EQ(clock.timers_[0]->intervalMs_, 20000);
    // 19999 ms is one short of the interval, and the next single millisecond reaches it, which
    // pins the first offer to exactly 20000 ms.
    clock.advance(19999);
    EXPECT_EQ(offers, 0);
    clock.advance(1);
    EXPECT_EQ(offers, 1);
    // One jump from 20000 to 60000 passes the due times 40000 and 60000. The timer fires once for
    // each, so the count goes from 1 to 3.
    clock.advance(40000);
    EXPECT_EQ(offers, 3);
    // A second start restarts the one timer.
    suggestion.start();
    EXPECT_EQ(clock.timers_.size(), 1u);
    clock.advance(19999);
    EXPECT_EQ(offers, 3);
    suggestion.stop();
    EXPECT_FALSE(suggestion.running());
    // A timer leaves this list only when it is destroyed, so an empty list shows that stop() drops
    // the timer and does not merely pause it.
    EXPECT_TRUE(clock.timers_.empty());
    clock.advance(60000);
    EXPECT_EQ(offers, 3);
}

}  // namespace
