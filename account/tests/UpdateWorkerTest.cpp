// The installer download against the local stand-in of the account
// service, which serves the installer and signs it on the fly: a complete
// download with its signature, one that comes slowly but steadily, and
// every way one can end without an installer (cancel, HTTP error,
// truncated or stalled body, a signature past its deadline, no signature,
// a folder that cannot be written); an old installer never survives a new
// download.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "account/UpdateWorker.h"
#include "account/tests/AccountTestSupport.h"
#include "platform/signature/tests/TestSigner.h"
#include "shell/hub/OzraIntermidate.h"
#include "tools/account_service/LocalAccountService.h"

namespace {

using account::testing::readFile;
using account::testing::testApp;
using account::testing::waitUntil;
using account::testing::writeFile;
using tools::account::LocalAccountService;

// The size is 3145745 bytes, well above the 1048576 bytes after which some cases cut or stall the
// body, and no multiple of a usual block size, so the last piece is a short one.
constexpr qint64 kInstallerBytes = 3 * 1024 * 1024 + 17;

QByteArray randomBytes(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed generates the same words on every run, so a failure can be repeated.
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// The installer exists twice: in installerBytes_ for comparison and in the file "served", from
// which the service answers. dir_ is declared first and so is destroyed last, after the signer
// that was given its path.
class Download : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        setOzraHub(&hub_);
        installerBytes_ = randomBytes(kInstallerBytes);
        ASSERT_TRUE(writeFile(dir_.filePath(QStringLiteral("served")), installerBytes_));
        signer_ = std::make_unique<platform::testing::TestSigner>(dir_.path().toStdString());
        ASSERT_TRUE(signer_->valid());
        // The target has a folder of its own, apart from the served file and the signer's folder.
        // The tests count the files in it to find leftovers, so nothing else may be written there.
        target_ = dir_.filePath(QStringLiteral("app/newversion.exe"));
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("app"))));
    }
    void TearDown() override { setOzraHub(nullptr); }

    QJsonObject scenario(bool signedFiles = true) const {
        const QJsonObject served{{"path", dir_.filePath(QStringLiteral("served"))}};
        QJsonObject s{{"files", QJsonObject{{"newversion", served}}}};
        // Without "signing_key" the service has nothing to sign with. The installer is still
        // served, but the request for its signature fails.
        if (signedFiles) {
            s.insert("signing_key", QString::fromStdString(signer_->keyPath()));
        }
        return s;
    }

    QTemporaryDir dir_;
    OzraIntermidate hub_;
    QByteArray installerBytes_;
    std::unique_ptr<platform::testing::TestSigner> signer_;
    QString target_;
};

// Signals are counted rather than flagged, so an ending that is reported twice shows up as 2.
struct Outcome {
    int finished = 0;
    int canceled = 0;
    int writeFailed = 0;
    int notices = 0;
    QList<qlonglong> received;
    qlonglong lastTotal = 0;
};

// Runs one download to its end on this thread; it is cancelled once
// `cancelWhen` holds.
Outcome runDownload(const QString& url, const QString& target, int stallTimeoutMs,
                    OzraIntermidate& hub, const std::function<bool()>& cancelWhen = {},
                    int signatureDeadlineMs = UpdateWorker::kDefaultSignatureDeadlineMs) {
    // The outcome is declared before the worker and so outlives it; the handlers below write to it
    // by reference until the worker is gone.
    Outcome outcome;
    UpdateWorker worker(url, target);
    worker.setStallTimeoutMs(stallTimeoutMs);
    worker.setSignatureDeadlineMs(signatureDeadlineMs);
    QObject::connect(&worker, &UpdateWorker::downloadFinishedSig, [&] { ++outcome.finished; });
    QObject::connect(&worker, &UpdateWorker::downloadCanceledSig, [&] { ++outcome.canceled; });
    QObject::connect(&worker, &UpdateWorker::downloadWriteFailedSig,
                     [&] { ++outcome.writeFailed; });
    // The hub outlives this call and serves several runs. With the worker as context the
    // connection ends with it; otherwise a later notice would be counted into an outcome that no
    // longer exists.
    QObject::connect(&hub, &OzraIntermidate::popupNotificationSig, &worker,
                     [&](testDialogMsgCode code) {
                         EXPECT_EQ(code, kMsgNetworkLag);
                         ++outcome.notices;
                     });
    QObject::connect(&worker, &UpdateWorker::downloadProgressSig,
                     [&](qlonglong received, qlonglong total) {
                         outcome.received << received;
                         outcome.lastTotal = total;
                     });
    // Everything is connected by now, so an ending signalled from inside startDownload() is
    // counted as well.
    worker.startDownload();
    bool cancelled = false;
    // The limit of 60000 ms lies above the 30000 ms stall wait that many cases use, so the
    // worker's own timeout can end a run first.
    EXPECT_TRUE(waitUntil(
        [&] {
            // The condition is polled many times but the abort is sent once. cancelWhen is tested
            // before it is called, because calling an empty std::function throws.
            if (!cancelled && cancelWhen && cancelWhen()) {
                cancelled = true;
                worker.abortDownloadRequest();
            }
            // A write failure is no ending of its own: the worker also sends the canceled signal
            // for it, and that one is awaited.
            return outcome.finished + outcome.canceled > 0;
        },
        60000));
    // One more round of events delivers what is already queued, so a second ending or a late
    // notice would still be counted.
    QCoreApplication::processEvents();
    return outcome;
}

TEST_F(Download, InstallerAndSignatureLandComplete) {
    LocalAccountService service;
    if (!service.start(scenario())) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    const Outcome outcome = runDownload(service.baseUrl() + QStringLiteral("/files/newversion"),
                                        target_, UpdateWorker::kDefaultStallTimeoutMs, hub_);
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(outcome.canceled, 0);
    EXPECT_EQ(outcome.notices, 0);
    EXPECT_EQ(readFile(target_), installerBytes_);
    // The signature is stored beside the installer under the same name plus ".sig". Only its
    // length is checked here.
    EXPECT_EQ(readFile(target_ + QStringLiteral(".sig")).size(), 64);
    ASSERT_FALSE(outcome.received.isEmpty());
    EXPECT_EQ(outcome.received.last(), kInstallerBytes);
    EXPECT_EQ(outcome.lastTotal, kInstallerBytes);
    // The two files are newversion.exe and newversion.exe.sig.
    EXPECT_EQ(QDir(QFileInfo(target_).absolutePath()).entryList(QDir::Files).size(), 2)
        << "no temporary file is left";
}

// A body that comes in pieces a quarter of a second apart for longer than
// the stall wait: each piece restarts the wait, so the download goes on to
// its end (the installer's is no whole-request deadline).
TEST_F(Download, SlowButSteadyInstallerCompletes) {
    QJsonObject s = scenario();
    // 3145745 bytes in pieces of 262144 make 12 full pieces and one of 17 bytes. At 0.25 s apart
    // they take about 3 s, longer than the stall wait of 2 s, while each single gap stays far
    // below it.
    s.insert("drip", QJsonObject{{"/files/newversion",
                                  QJsonObject{{"interval", 0.25}, {"bytes", 256 * 1024}}}});
    LocalAccountService service;
    if (!service.start(s)) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    constexpr int kStallTimeoutMs = 2000;
    QElapsedTimer took;
    took.start();
    const Outcome outcome = runDownload(service.baseUrl() + QStringLiteral("/files/newversion"),
                                        target_, kStallTimeoutMs, hub_);
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(outcome.notices, 0);
    EXPECT_EQ(readFile(target_), installerBytes_);
    // The download outlasted the stall wait several times over.
    EXPECT_GT(took.elapsed(), kStallTimeoutMs);
}

TEST_F(Download, EndingsWithoutAnInstaller) {
    struct Case {
        const char* name;
        QJsonObject extra;
        bool signedFiles;
        bool cancel;
        int stallTimeoutMs;
        bool notice;
        const char* logged;  // the failure's log line holds it ("" none)
        // The default lets a row leave out its last value; only the dripping signature needs a
        // shorter deadline.
        int signatureDeadlineMs = UpdateWorker::kDefaultSignatureDeadlineMs;
    };
    const QString file = QStringLiteral("/files/newversion");
    // Truncation and stall come at 1 << 20 = 1048576 bytes, in the middle of the body. The
    // dripping signature would need 64 * 0.1 = 6.4 s, so its 1000 ms deadline passes long before
    // the 30000 ms stall wait. The cancelled row stalls the body too: the download cannot finish
    // before the cancel, and the long stall wait cannot end it first.
    const Case cases[] = {
        {"HTTP 500",
         {{"status", QJsonObject{{file, 500}}}},
         true,
         false,
         30000,
         true,
         "the installer download failed"},
        {"truncated body",
         {{"truncate", QJsonObject{{file, 1 << 20}}}},
         true,
         false,
         30000,
         true,
         "the installer download"},
        {"stalled body",
         {{"stall_after", QJsonObject{{file, 1 << 20}}}},
         true,
         false,
         500,
         true,
         "the installer download stalled: no byte for 500 ms after 1048576 bytes"},
        // A byte every 100 ms never stalls; the signature's deadline ends it.
        {"signature dripping past its deadline",
         {{"drip", QJsonObject{{file + ".sig", QJsonObject{{"interval", 0.1}}}}}},
         true,
         false,
         30000,
         true,
         "the signature download was not complete within 1000 ms",
         1000},
        {"no signature", {}, false, false, 30000, true, "the signature download failed"},
        {"not found",
         {{"files", QJsonObject{}}},
         true,
         false,
         30000,
         true,
         "the installer download failed"},
        {"cancelled",
         {{"stall_after", QJsonObject{{file, 1 << 20}}}},
         true,
         true,
         30000,
         false,
         "installer download cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row records its own log, so a line from an earlier row cannot satisfy the check.
        account::testing::LogRecorder log;
        // An installer of an earlier download is never handed over again.
        ASSERT_TRUE(writeFile(target_, QByteArray("old installer")));
        // The old signature has the length of a real one, so its size alone would not give it
        // away.
        ASSERT_TRUE(writeFile(target_ + QStringLiteral(".sig"), QByteArray(64, 'x')));
        QJsonObject s = scenario(c.signedFiles);
        // Inserting an existing key replaces its value: the "not found" row swaps "files" for an
        // empty object, and the address then leads to nothing.
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it) {
            s.insert(it.key(), it.value());
        }
        LocalAccountService service;
        if (!service.start(s)) {
            GTEST_FAIL() << "the local account service could not be started";
        }
        // A cancel comes once the body is under way (the service logs a
        // file once its bytes went out).
        const Outcome outcome = runDownload(
            service.baseUrl() + file, target_, c.stallTimeoutMs, hub_,
            [&] { return c.cancel && !service.requestsTo(file).isEmpty(); }, c.signatureDeadlineMs);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged)))
            << log.lines().join('\n').toStdString();
        EXPECT_EQ(outcome.finished, 0);
        // Every ending without an installer is reported as canceled, whatever the cause. The
        // notice tells a failure from a cancel that was asked for.
        EXPECT_EQ(outcome.canceled, 1);
        EXPECT_EQ(outcome.notices, c.notice ? 1 : 0);
        EXPECT_EQ(outcome.writeFailed, 0);
        EXPECT_FALSE(QFile::exists(target_));
        EXPECT_FALSE(QFile::exists(target_ + QStringLiteral(".sig")));
        // The count also covers temporary files, which the two checks above would miss.
        EXPECT_EQ(QDir(QFileInfo(target_).absolutePath()).entryList(QDir::Files).size(), 0);
    }
}

// The addresses are an empty one, one without a scheme, plain http to another host, and a scheme
// other than http on loopback. No service runs, and each address must end like a failed download,
// with one notice.
TEST_F(Download, AddressesThatAreRefused) {
    for (const char* url : {"", "not an address", "http://downloads.example.test/installer",
                            "ftp://127.0.0.1/installer"}) {
        SCOPED_TRACE(url);
        const Outcome outcome = runDownload(QString::fromLatin1(url), target_, 30000, hub_);
        EXPECT_EQ(outcome.canceled, 1);
        EXPECT_EQ(outcome.notices, 1);
    }
}

// "missing-folder" is never created, so the target cannot be opened. The worker is expected to
// report this and not to create the folder; the write failure comes in addition to the usual
// canceled signal.
TEST_F(Download, FolderThatCannotBeWrittenIsAFailure) {
    LocalAccountService service;
    if (!service.start(scenario())) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    const Outcome outcome =
        runDownload(service.baseUrl() + QStringLiteral("/files/newversion"),
                    dir_.filePath(QStringLiteral("missing-folder/newversion.exe")), 30000, hub_);
    EXPECT_EQ(outcome.finished, 0);
    EXPECT_EQ(outcome.canceled, 1);
    EXPECT_EQ(outcome.writeFailed, 1);
}

TEST(DownloadTarget, ProgramFolderWhateverTheWorkingFolder) {
    testApp();
    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QString target = UpdateWorker::defaultTargetPath();
    // The working folder is restored before the comparison and before the temporary folder is
    // removed, so later tests do not run in a deleted folder.
    QDir::setCurrent(before);
    EXPECT_EQ(target, QCoreApplication::applicationDirPath() + QStringLiteral("/newversion.exe"));
}

}  // namespace
