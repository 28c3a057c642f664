// The automatic and the manual update check against the local stand-in of
// the account service: which answers start a download, the two answer
// shapes, the signed and the unsigned requests, and failures that raise
// notification 27 (replies that drip past their deadline among them).
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "account/ManualUpdateCheck.h"
#include "account/UpdateManager.h"
#include "account/tests/AccountTestSupport.h"
#include "shell/hub/OzraIntermidate.h"
#include "tools/account_service/LocalAccountService.h"

namespace {

using account::testing::testApp;
using account::testing::waitUntil;
using tools::account::LocalAccountService;

// A byte a second: only the whole-request deadline ends such a reply.
QJsonObject dripping(const char* path) {
    // The object is a complete scenario of the form {"drip": {path: {"interval": 1.0}}}. A case
    // can pass it to the service as it is, or take out its "drip" value and add that to another
    // scenario.
    return QJsonObject{{"drip", QJsonObject{{path, QJsonObject{{"interval", 1.0}}}}}};
}

// The requests of the checks, with a deadline the drips pass.
shell::AccountServiceRequests shortDeadlineRequests(const LocalAccountService& service) {
    // With one byte per second and a deadline of 1000 ms, a dripped reply is cut off after a byte
    // or so, while ordinary answers from the local service have ample time.
    shell::AccountServiceRequests requests(service.baseUrl(), service.suffix());
    requests.setReplyDeadlineMs(1000);
    return requests;
}

// The automatic answer nests the offer twice, so the version is at data.data.version; the manual
// answer has it at data.version. The test later expects "{base}" to come back as the service's own
// base address.
QJsonObject automaticAnswer(const char* version) {
    return QJsonObject{
        {"code", 200001},
        {"data", QJsonObject{{"data", QJsonObject{{"version", version},
                                                  {"url", "{base}/files/newversion"},
                                                  {"update_log", "Faster casting"}}}}}};
}

// Notices of a failed check arrive through the registered hub, so each test gets its own hub_.
// TearDown() runs before the fixture's members are destroyed, so the registration is withdrawn
// while hub_ still exists.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        setOzraHub(&hub_);
    }
    void TearDown() override { setOzraHub(nullptr); }

    OzraIntermidate hub_;
};

TEST_F(UpdateCheck, AutomaticCheckStartsADownloadOnlyForANewerVersion) {
    struct Case {
        const char* name;
        QJsonObject scenario;
        bool download;
        bool notice;
    };
    // Versions compare number by number: "1.0.3" is older than "1.0.20" because 3 < 20, although
    // plain text order says the opposite. The manual shape offers 9.0 and still starts nothing,
    // because its version sits one level too high for this check. An unreadable answer stays
    // silent; a failed or overdue request raises the notice.
    const Case cases[] = {
        {"newer", {{"version", automaticAnswer("1.0.21")}}, true, false},
        {"equal", {{"version", automaticAnswer("1.0.20")}}, false, false},
        {"older", {{"version", automaticAnswer("1.0.3")}}, false, false},
        {"manual shape",
         {{"version", QJsonObject{{"code", 200001},
                                  {"data", QJsonObject{{"version", "9.0"}, {"update_log", "x"}}}}}},
         false,
         false},
        {"not JSON", {{"version", "<html>"}}, false, false},
        {"server error", {{"status", QJsonObject{{"/v1/GetVersion", 500}}}}, false, true},
        {"dripping past its deadline", dripping("/v1/GetVersion"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalAccountService service;
        if (!service.start(c.scenario)) {
            GTEST_FAIL() << "the local account service could not be started";
        }
        UpdateManager manager;
        manager.setService(shortDeadlineRequests(service));
        // The spies are attached before checkUpdate(), so a signal sent from inside that call is
        // counted too.
        QSignalSpy download(&manager, &UpdateManager::startDownloadSig);
        QSignalSpy settled(&manager, &UpdateManager::checkSettled);
        QSignalSpy notices(&hub_, &OzraIntermidate::popupNotificationSig);
        manager.checkUpdate();
        // checkSettled is the one signal that every case can wait for, since most of them start no
        // download. The counts are read right after it, so a download or a notice has to be
        // signalled before the check settles.
        ASSERT_TRUE(waitUntil([&] { return settled.count() > 0; }));
        EXPECT_EQ(download.count(), c.download ? 1 : 0);
        // This count is asserted rather than expected because the next step reads the first
        // notice, which must exist.
        ASSERT_EQ(notices.count(), c.notice ? 1 : 0);
        if (c.notice) {
            EXPECT_EQ(notices[0][0].value<testDialogMsgCode>(), kMsgNetworkLag);
        }
        if (c.download) {
            EXPECT_EQ(manager.url(), service.baseUrl() + QStringLiteral("/files/newversion"));
            EXPECT_EQ(manager.updateLog(), QStringLiteral("Faster casting"));
            EXPECT_EQ(manager.version(), QStringLiteral("1.0.21"));
        }
        // A dripped reply is logged once the service saw the client go.
        ASSERT_TRUE(waitUntil(
            [&] { return !service.requestsTo(QStringLiteral("/v1/GetVersion")).isEmpty(); }));
        const auto requests = service.requestsTo(QStringLiteral("/v1/GetVersion"));
        // A failed check is not repeated: one request is logged even after the 500 and the drip.
        // The assertion also guards the access to requests[0].
        ASSERT_EQ(requests.size(), 1);
        EXPECT_TRUE(requests[0].signOk);
    }
}

TEST_F(UpdateCheck, ManualCheck) {
    struct Case {
        const char* name;
        QJsonObject scenario;
        bool upToDate;
        bool downloadReady;
        bool failed;
    };
    const QJsonObject newer{
        {"manual_version",
         QJsonObject{{"code", 200001},
                     {"data", QJsonObject{{"version", "1.0.20.1"}, {"update_log", "Notes"}}}}}};
    // The manual check asks for the version first and for the installer's address second. These
    // copies keep the newer version, so the first step succeeds and the failure falls on the
    // second.
    QJsonObject addressFails = newer;
    addressFails.insert("status", QJsonObject{{"/v1/GetInstallerUrl", 503}});
    QJsonObject addressDrips = newer;
    // Only the inner "drip" value is taken; inserting the whole scenario would nest one "drip"
    // inside another.
    addressDrips.insert("drip", dripping("/v1/GetInstallerUrl").value("drip"));
    const Case cases[] = {
        {"this version", {}, true, false, false},
        {"newer", newer, false, true, false},
        {"address request fails", addressFails, false, false, true},
        {"version request fails",
         {{"status", QJsonObject{{"/update/v1/GetVersion", 500}}}},
         false,
         false,
         true},
        {"version request drips", dripping("/update/v1/GetVersion"), false, false, true},
        {"address request drips", addressDrips, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalAccountService service;
        if (!service.start(c.scenario)) {
            GTEST_FAIL() << "the local account service could not be started";
        }
        ManualUpdateCheck check;
        check.setService(shortDeadlineRequests(service));
        // The version address is set separately from the service, since this check asks at
        // /update/v1/GetVersion and not at the /v1/GetVersion of the automatic one.
        check.setCheckUrl(QUrl(service.baseUrl() + QStringLiteral("/update/v1/GetVersion")));
        QSignalSpy upToDate(&check, &ManualUpdateCheck::upToDate);
        QSignalSpy ready(&check, &ManualUpdateCheck::downloadReady);
        QSignalSpy failed(&check, &ManualUpdateCheck::failed);
        QSignalSpy notices(&hub_, &OzraIntermidate::popupNotificationSig);
        check.check();
        // A check ends with one of three signals, so the wait is on their sum.
        ASSERT_TRUE(
            waitUntil([&] { return upToDate.count() + ready.count() + failed.count() > 0; }));
        EXPECT_EQ(upToDate.count(), c.upToDate ? 1 : 0);
        EXPECT_EQ(ready.count(), c.downloadReady ? 1 : 0);
        // If the two counts above are zero, it was the failed signal that ended the wait, and the
        // user must have seen one notice for it.
        EXPECT_EQ(notices.count(), c.failed ? 1 : 0);
        if (c.downloadReady) {
            EXPECT_EQ(check.downloadUrl(), service.baseUrl() + QStringLiteral("/files/newversion"));
            EXPECT_EQ(check.updateLog(), QStringLiteral("Notes"));
        }
        for (const auto& request : service.requests()) {
            EXPECT_FALSE(request.signChecked) << "the manual check is unsigned";
        }
    }
}

TEST_F(UpdateCheck, ManualCheckWithoutAnAddressFailsLikeTheNetwork) {
    ManualUpdateCheck check;
    QSignalSpy failed(&check, &ManualUpdateCheck::failed);
    QSignalSpy notices(&hub_, &OzraIntermidate::popupNotificationSig);
    check.setCheckUrl(QUrl(QStringLiteral("http://updates.example.test/v1/GetVersion")));
    // Nothing waits here: the refusal is signalled before check() returns, so both counts can be
    // read at once and no service is needed.
    check.check();
    EXPECT_EQ(failed.count(), 1) << "plain http off loopback is refused";
    EXPECT_EQ(notices.count(), 1);
}

}  // namespace
