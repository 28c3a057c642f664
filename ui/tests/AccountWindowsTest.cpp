// The account and update windows: the update dialog's progress, width and
// whole road (download from the local stand-in of the account service, the
// hand-over to a fake launcher, the shutdown it starts) with its failures
// and cancel; the login page's links and agreement overlay; the update-check
// window's answers.
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTranslator>
#include <gtest/gtest.h>

#include "platform/signature/tests/TestSigner.h"
#include "shell/hub/ProcessValues.h"
#include "tools/account_service/LocalAccountService.h"
#include "ui/account/AutoUpdateWidget.h"
#include "ui/account/qrcodewidget.h"
#include "ui/account/updatewidget.h"
#include "ui/kit/TeskarText.h"
#include "ui/tests/UiTestApp.h"

namespace {

using tools::account::LocalAccountService;
using uitest::HubScope;
using uitest::waitUntil;

// True only when the file opened and took the full byte count; a short write counts as failure.
// The file is closed when the local object goes out of scope.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives the update dialog's hint an extremely long translation.
class LongHintTranslator : public QTranslator {
public:
    // The base class calls itself empty while no translation file is loaded, and this class loads
    // none, so it has to claim content of its own.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QLatin1String(context) == QLatin1String(kTeskarTextContext) &&
            QString::fromUtf8(source) == QStringLiteral("若长时间卡住，请前往官网下载")) {
            // 600 wide letters on one line need far more than the dialog's largest width, which
            // forces the upper bound.
            return QString(600, QLatin1Char('w'));
        }
        // A null string means "not found here", so the lookup goes on and other texts keep their
        // usual wording.
        return {};
    }
};

// All rows run on one dialog, because some of them check that the previous percentage survives.
TEST(AutoUpdateDialog, ProgressDisplay) {
    HubScope scope;
    AutoUpdateWidget dialog;
    struct Case {
        qint64 received;
        qint64 total;
        const char* shown;
    };
    // The order of the rows matters. An unknown total (0 or -1) must leave the 33% of the first
    // row in place. 2 of 3 is 66.67 and shows 66%, so the value is cut, not rounded; 150 of 100 is
    // held at 100%. The last row has byte counts beyond 32 bits, which would overflow in int
    // arithmetic.
    const Case cases[] = {
        {1, 3, "33%"},
        {0, 0, "33%"},
        {5, -1, "33%"},
        {150, 100, "100%"},
        {0, 100, "0%"},
        {2, 3, "66%"},
        {5000000000LL, 10000000000LL, "50%"},
    };
    for (const Case& c : cases) {
        dialog.showDownloadProgress(c.received, c.total);
        EXPECT_EQ(dialog.percentLabel()->text(), QLatin1String(c.shown))
            << c.received << " of " << c.total;
    }
    // A language refresh starts the display over, also after the 50% of the last row.
    dialog.refreshLanguage();
    EXPECT_EQ(dialog.percentLabel()->text(), QStringLiteral("0%"));
}

TEST(AutoUpdateDialog, WidthFollowsTheTextsWithinBounds) {
    HubScope scope;
    AutoUpdateWidget dialog;
    // The bounds must hold for the ordinary texts right after construction, before any explicit
    // refresh.
    EXPECT_GE(dialog.width(), 420);
    EXPECT_LE(dialog.width(), 620);
    LongHintTranslator translator;
    QCoreApplication::installTranslator(&translator);
    dialog.refreshLanguage();
    // Removed before the checks: the dialog is expected to keep the width it computed from the
    // long text until refreshLanguage runs again.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(dialog.width(), 620) << "at most 592 + 28";
    // Even a text too long for the widest dialog may not grow the hint beyond 42 pixels in height.
    EXPECT_LE(dialog.hintLabel()->height(), 42);
    dialog.refreshLanguage();
    EXPECT_GE(dialog.width(), 420);
}

// Runs the real update dialog against a local service, a temporary program folder and a fake
// launcher. SetUp prepares files, key and dialog, start() brings up the service and hands its
// address to the dialog, and the hub's signals and the dialog's failures are collected in members
// that the tests read.
class UpdateRoad : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = dir_.filePath(QStringLiteral("app"));
        ASSERT_TRUE(QDir().mkpath(app_));
        // OZRA_FAKE_LAUNCHER comes from the build and names the fake program. It is copied under
        // the name "launcher" into the program folder given to the dialog below.
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(OZRA_FAKE_LAUNCHER), app_ + QStringLiteral("/launcher")));
        served_ = dir_.filePath(QStringLiteral("served-installer"));
        // Two MiB, so that the truncated download (4096 bytes) and the stalled one (one MiB) both
        // stop well before the end.
        ASSERT_TRUE(writeFile(served_, QByteArray(2 * 1024 * 1024, 'I')));
        signer_ = std::make_unique<platform::testing::TestSigner>(dir_.path().toStdString());
        ASSERT_TRUE(signer_->valid());
        // Environment variables reach the launcher by inheritance, so they have to be set before
        // the dialog starts it. The record path lets a test see whether a launcher ran.
        qputenv("FAKE_LAUNCHER_MODE", "ready");
        qputenv("FAKE_LAUNCHER_RECORD", dir_.filePath(QStringLiteral("record")).toLocal8Bit());
        dialog_ = std::make_unique<AutoUpdateWidget>();
        dialog_->setApplicationFolder(app_);
        // The dialog checks installers against this key pair, while the service signs with the
        // private half unless a test names another key.
        dialog_->setInstallerSigningKey(
            platform::parseSigningPublicKey(signer_->publicKeyBase64()));
        dialog_->setResponderHostPid([] { return 0u; });
        dialog_->setReadyWaitMs(5000);
        // Failures are collected as "title|text" in place of a warning box, which would wait for a
        // click.
        dialog_->setFailureNotice(
            [this](const QString& title, const QString& text) { failures_ << title + "|" + text; });
        connect();
    }
    // Also runs when an assertion in SetUp failed, so the dialog may not exist yet.
    void TearDown() override {
        if (dialog_ != nullptr && dialog_->downloadRunning()) {
            // A download still running after a failed test is stopped and waited for before the
            // dialog is destroyed, since its thread works for that dialog.
            dialog_->cancelForShutdown();
            waitUntil([&] { return !dialog_->downloadRunning(); }, 30000);
        }
        dialog_.reset();
        // The variables belong to the whole test process and would otherwise reach launchers
        // started by later tests.
        qunsetenv("FAKE_LAUNCHER_MODE");
        qunsetenv("FAKE_LAUNCHER_RECORD");
    }

    void connect() {
        // Qualified because the fixture's own connect() hides the name. receiver_ is the context
        // object, so the connections end when it is destroyed.
        QObject::connect(&scope_.hub, &OzraIntermidate::popupNotificationSig, &receiver_,
                         [this](testDialogMsgCode code) { notices_ << code; });
        QObject::connect(&scope_.hub, &OzraIntermidate::closeMainWindowSig, &receiver_,
                         [this] { ++shutdowns_; });
    }

    // `extra` adds scenario entries such as an error status or a stall; a "files" entry in it is
    // replaced. False means the service did not start, and the caller must then fail the test, as
    // the dialog has no address yet.
    bool start(QJsonObject extra = {}) {
        extra.insert("files", QJsonObject{{"newversion", QJsonObject{{"path", served_}}}});
        // A key given by the test wins; that is how the wrong-key test gets its foreign signature.
        if (!extra.contains("signing_key")) {
            extra.insert("signing_key", QString::fromStdString(signer_->keyPath()));
        }
        if (!service_.start(extra)) {
            return false;
        }
        // The address is asked for after start() has succeeded, when the service is running.
        dialog_->setDownloadUrl(service_.baseUrl() + QStringLiteral("/files/newversion"));
        dialog_->setUpdateLog(QStringLiteral("Sharper picture\nFewer drops"));
        return true;
    }

    // The download thread has ended and everything it sent was handled.
    bool settled() {
        // Two waits: first the download has to stop, then the dialog has to let go of its thread
        // object. Testing the first alone could let a test go on while results of the thread are
        // still being handled.
        return waitUntil([&] { return !dialog_->downloadRunning(); }, 60000) &&
               waitUntil([&] { return dialog_->downloadThread() == nullptr; }, 10000);
    }

    // Members are destroyed in reverse order, so the hub outlives the dialog, the service and the
    // receiver that use it.
    HubScope scope_;
    QObject receiver_;
    QTemporaryDir dir_;
    QString app_;
    QString served_;
    std::unique_ptr<platform::testing::TestSigner> signer_;
    LocalAccountService service_;
    std::unique_ptr<AutoUpdateWidget> dialog_;
    QStringList failures_;
    QList<testDialogMsgCode> notices_;
    int shutdowns_ = 0;
};

TEST_F(UpdateRoad, DownloadHandsOverToTheLauncher) {
    if (!start()) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    dialog_->startUpdateWorker();
    // The change log has to be there as soon as the worker is started, without waiting for the
    // download.
    EXPECT_EQ(dialog_->changeLogText()->toPlainText(),
              QStringLiteral("Sharper picture\nFewer drops"));
    // Waits for either outcome, so a failed update ends the wait at once and the next line prints
    // its reason instead of a timeout.
    ASSERT_TRUE(waitUntil([&] { return shutdowns_ > 0 || !failures_.isEmpty(); }, 60000));
    EXPECT_TRUE(failures_.isEmpty()) << failures_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shutdowns_, 1) << "the confirmed launcher starts the staged shutdown";
    EXPECT_TRUE(dialog_->handedOver());
    EXPECT_EQ(dialog_->percentLabel()->text(), QStringLiteral("100%"));
    EXPECT_TRUE(notices_.isEmpty());
    // The downloaded installer has to lie in the program folder under this fixed name.
    EXPECT_TRUE(QFile::exists(app_ + QStringLiteral("/newversion.exe")));

    // After the hand-over, cancel only closes the dialog.
    QSignalSpy cancels(dialog_.get(), &AutoUpdateWidget::cancelDownloadSig);
    // Both ways to cancel are tried. Neither may send the cancel signal once the launcher has
    // taken over, as there is no download left to stop.
    dialog_->onCancelDownload();
    dialog_->cancelForShutdown();
    EXPECT_EQ(cancels.count(), 0);
    EXPECT_TRUE(settled());
}

TEST_F(UpdateRoad, FailuresKeepTheProgramRunning) {
    struct Case {
        const char* name;
        QJsonObject scenario;
        bool notice;   // notification 27
        bool failure;  // the warning box
    };
    // In the first row the server answers with an error, in the second it sends 4096 of the
    // 2,097,152 bytes. Both count as network trouble: one notification and no warning box.
    const Case cases[] = {
        {"HTTP 500", {{"status", QJsonObject{{"/files/newversion", 500}}}}, true, false},
        {"truncated", {{"truncate", QJsonObject{{"/files/newversion", 4096}}}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own service, since the scenario is handed over at start. The dialog is
        // shared, so the second row also shows that a new download can begin after a failed one.
        LocalAccountService service;
        QJsonObject scenario = c.scenario;
        scenario.insert("files", QJsonObject{{"newversion", QJsonObject{{"path", served_}}}});
        scenario.insert("signing_key", QString::fromStdString(signer_->keyPath()));
        if (!service.start(scenario)) {
            GTEST_FAIL() << "the local account service could not be started";
        }
        // Cleared per row, otherwise the notice of the first row would be counted in the second.
        notices_.clear();
        failures_.clear();
        dialog_->setDownloadUrl(service.baseUrl() + QStringLiteral("/files/newversion"));
        dialog_->startUpdateWorker();
        ASSERT_TRUE(settled());
        // The notification is waited for separately, so it may arrive after the thread has ended.
        EXPECT_TRUE(waitUntil([&] { return notices_.size() == (c.notice ? 1 : 0); }));
        if (c.notice) {
            EXPECT_EQ(notices_.value(0), kMsgNetworkLag);
        }
        EXPECT_EQ(failures_.size(), c.failure ? 1 : 0);
        EXPECT_EQ(shutdowns_, 0);
        // A failed download may leave nothing under the final name, where it could be taken for a
        // complete installer.
        EXPECT_FALSE(QFile::exists(app_ + QStringLiteral("/newversion.exe")));
    }
}

TEST_F(UpdateRoad, InstallerSignedByAnotherKeyIsRefused) {
    // The service signs with this second key, while the dialog keeps the public key from SetUp.
    // The transfer itself succeeds, so the refusal comes from the signature check.
    QTemporaryDir otherFolder;
    platform::testing::TestSigner other(otherFolder.path().toStdString());
    ASSERT_TRUE(other.valid());
    if (!start({{"signing_key", QString::fromStdString(other.keyPath())}})) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    dialog_->startUpdateWorker();
    ASSERT_TRUE(waitUntil([&] { return !failures_.isEmpty(); }, 60000));
    // This failure goes to the warning box, unlike the network failures, which use a notification.
    EXPECT_EQ(failures_.value(0),
              teskarText("版本更新") + "|" + teskarText("若长时间卡住，请前往官网下载"));
    EXPECT_EQ(shutdowns_, 0);
    EXPECT_FALSE(dialog_->handedOver());
    // The fake launcher was given this record path, so its absence shows that the refused
    // installer never got as far as a hand-over.
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("record")))) << "no launcher ran";
    EXPECT_TRUE(settled());
}

TEST_F(UpdateRoad, CancelShowsNothingAndASecondStartWaits) {
    // 1 << 20 is 1,048,576 bytes, half of the served file, so the download stays unfinished until
    // the test cancels it.
    if (!start({{"stall_after", QJsonObject{{"/files/newversion", 1 << 20}}}})) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    dialog_->startUpdateWorker();
    // The body is under way (the service logs a file once its bytes went out).
    ASSERT_TRUE(waitUntil(
        [&] { return !service_.requestsTo(QStringLiteral("/files/newversion")).isEmpty(); }));
    // The thread pointer is kept to show that the second start neither replaces nor restarts the
    // running download, although the address was changed in between.
    QThread* running = dialog_->downloadThread();
    dialog_->setDownloadUrl(service_.baseUrl() + QStringLiteral("/files/other"));
    dialog_->startUpdateWorker();
    EXPECT_EQ(dialog_->downloadThread(), running) << "a running download keeps its address";

    dialog_->onCancelDownload();
    EXPECT_FALSE(dialog_->isVisible());
    ASSERT_TRUE(settled());
    // Lets events still in the queue be delivered, so a late notice would be in the lists before
    // they are checked for emptiness.
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices_.isEmpty());
    EXPECT_TRUE(failures_.isEmpty());
    // The address set during the first download may not be fetched afterwards either: the second
    // start is dropped, not queued.
    EXPECT_TRUE(service_.requestsTo(QStringLiteral("/files/other")).isEmpty());
    // The pattern also catches partial files with a different ending.
    EXPECT_EQ(QDir(app_).entryList({QStringLiteral("newversion*")}, QDir::Files).size(), 0);
}

TEST(LoginPage, LinksFollowTheInterfaceLanguage) {
    HubScope scope;
    qrcodewidget page;
    struct Case {
        const char* language;
        const char* link;
        const char* opened;
    };
    // English pages lie at the site's root and German ones under /de. The download page has no
    // language part, and an unknown link name gives an empty address.
    const Case cases[] = {
        {"en", "terms", "https://site.example/terms"},
        {"en", "privacy", "https://site.example/privacy"},
        {"de", "terms", "https://site.example/de/terms"},
        {"de", "appdown", "https://site.example/download"},
        {"de", "elsewhere", ""},
    };
    // webLanguageCode() gives access to a process-wide value that this test overwrites, so the old
    // one is kept for later tests.
    const QString before = webLanguageCode();
    page.setOfficialSiteUrl(QStringLiteral("https://site.example"));
    QList<QUrl> opened;
    // Takes the place of the real opener, so no browser starts; returning true reports the address
    // as opened.
    page.setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    for (const Case& c : cases) {
        webLanguageCode() = QLatin1String(c.language);
        EXPECT_EQ(page.linkTarget(QLatin1String(c.link)).toString(), QLatin1String(c.opened))
            << c.language << " " << c.link;
    }
    webLanguageCode() = QStringLiteral("de");
    // Emitting the labels' own signal tests the connection from label to opener, which the
    // linkTarget calls above do not touch.
    emit page.agreementLabel()->linkActivated(QStringLiteral("privacy"));
    emit page.tipLabel()->linkActivated(QStringLiteral("appdown"));
    // Put back before the ASSERT below, which would leave the test on failure and skip the
    // restore.
    webLanguageCode() = before;
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://site.example/de/privacy")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://site.example/download")));
    // Without a site address a known link must give no target either, not a relative one.
    page.setOfficialSiteUrl(QString());
    EXPECT_TRUE(page.linkTarget(QStringLiteral("terms")).isEmpty());
}

TEST(LoginPage, AgreementOverlayAndPicture) {
    HubScope scope;
    qrcodewidget page;
    // isVisible() is true only while the parents are visible too, so the overlay checks need a
    // shown page.
    page.show();
    EXPECT_FALSE(page.overlayLabel()->isVisible());
    page.agreeCheckBox()->setChecked(false);
    EXPECT_TRUE(page.overlayLabel()->isVisible());
    page.agreeCheckBox()->setChecked(true);
    EXPECT_FALSE(page.overlayLabel()->isVisible());

    // A small black picture, encoded to PNG in memory because displayQRCode takes encoded bytes.
    // The inner block closes the buffer before the bytes are used.
    QImage code(21, 21, QImage::Format_RGB32);
    code.fill(Qt::black);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        code.save(&buffer, "PNG");
    }
    page.displayQRCode(png);
    EXPECT_FALSE(page.qrLabel()->pixmap().isNull());
    // Bytes that are no picture have to remove the old code, so that an outdated one does not stay
    // on screen.
    page.displayQRCode(QByteArray("not a picture"));
    EXPECT_TRUE(page.qrLabel()->pixmap().isNull());

    // The tip sits centred on the card under the code.
    const int card = page.tipLabel()->parentWidget()->width();
    EXPECT_EQ(page.tipLabel()->x(), (card - page.tipLabel()->width()) / 2);
    EXPECT_EQ(page.tipLabel()->y(), 245);

    // Set by hand, as if the main window had opened the page; closing the page must clear the
    // flag.
    mainPopupOpen() = true;
    page.onCloseBtn();
    EXPECT_FALSE(mainPopupOpen());
    EXPECT_FALSE(page.isVisible());
}

// The update-check window against a service whose manual check offers
// `version`.
class UpdateCheckWindow : public ::testing::Test {
protected:
    bool start(const char* version, const char* log) {
        // The answer's version and log are the parts that vary between the tests; they decide
        // whether the window sees an update.
        const QJsonObject scenario{
            {"manual_version",
             QJsonObject{{"code", 200001},
                         {"data", QJsonObject{{"version", version}, {"update_log", log}}}}}};
        if (!service_.start(scenario)) {
            return false;
        }
        // The service and the check address are set separately, and both must point to the local
        // service before a check starts.
        window_.updateCheck().setService(
            shell::AccountServiceRequests(service_.baseUrl(), service_.suffix()));
        window_.updateCheck().setCheckUrl(
            QUrl(service_.baseUrl() + QStringLiteral("/update/v1/GetVersion")));
        return true;
    }

    HubScope scope_;
    LocalAccountService service_;
    updatewidget window_;
};

TEST_F(UpdateCheckWindow, AnswersOfTheService) {
    if (!start("1.0.20", "")) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    window_.show();
    // The window shows the running version, which equals the one the service offers here, so the
    // check has to end with "up to date".
    EXPECT_EQ(window_.versionLabel()->text(), QStringLiteral("1.0.20"));
    QSignalSpy downloading(&window_, &updatewidget::checkUdtStartDownloadingSig);
    window_.updateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return window_.upToDateLabel()->isVisible(); }));
    // The note and the version take turns: while one is visible the other is hidden.
    EXPECT_FALSE(window_.versionLabel()->isVisible());
    // The note goes after a second.
    ASSERT_TRUE(waitUntil([&] { return window_.versionLabel()->isVisible(); }));
    EXPECT_FALSE(window_.upToDateLabel()->isVisible());
    // Checked at the end, after the whole exchange, so a late download request would be noticed
    // too.
    EXPECT_EQ(downloading.count(), 0);
}

TEST_F(UpdateCheckWindow, NewerVersionAsksForTheDownload) {
    // 1.1 is newer than the running 1.0.20 because the second number, 1 against 0, decides before
    // the third is looked at.
    if (!start("1.1", "Notes")) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    QSignalSpy downloading(&window_, &updatewidget::checkUdtStartDownloadingSig);
    window_.onCheckUdt();
    ASSERT_TRUE(waitUntil([&] { return downloading.count() > 0; }));
    // Address and log must already be stored when the signal arrives, since a receiver reads them
    // from the window.
    EXPECT_EQ(window_.downloadUrl(), service_.baseUrl() + QStringLiteral("/files/newversion"));
    EXPECT_EQ(window_.updateLog(), QStringLiteral("Notes"));
    EXPECT_FALSE(window_.upToDateLabel()->isVisible());
}

}  // namespace
