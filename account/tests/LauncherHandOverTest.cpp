// The program's side of the hand-over to the update launcher, with a fake
// launcher started the way the real one is: one that sets the ready event
// (confirmed, with the seven arguments), one that exits at once and one
// that hangs (both refused and ended); installers that are empty or signed
// by another key never start a launcher.
#include <chrono>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "account/LauncherHandOver.h"
#include "account/tests/AccountTestSupport.h"
#include "platform/signature/tests/TestSigner.h"

namespace {

using account::LauncherHandOver;
using account::testing::LogRecorder;
using account::testing::readFile;
using account::testing::testApp;
using account::testing::writeFile;
using Outcome = LauncherHandOver::Outcome;

// Each test gets a fresh program folder holding a copy of the fake launcher and an unsigned
// installer of 4096 bytes. Of the two signers, only the key of signer_ is given to the code under
// test, so a signature by other_ is well formed but must be refused.
class HandOver : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        app_ = dir_.filePath(QStringLiteral("app"));
        ASSERT_TRUE(QDir().mkpath(app_));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(OZRA_FAKE_LAUNCHER), app_ + QStringLiteral("/launcher")));
        signer_ = std::make_unique<platform::testing::TestSigner>(dir_.path().toStdString());
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("other"))));
        other_ = std::make_unique<platform::testing::TestSigner>(
            dir_.filePath(QStringLiteral("other")).toStdString());
        ASSERT_TRUE(signer_->valid() && other_->valid());
        record_ = dir_.filePath(QStringLiteral("launcher-record"));
        // The fake launcher finds this path in the environment it inherits. It writes a temporary
        // file and renames it, so a record that exists is complete.
        qputenv("FAKE_LAUNCHER_RECORD", record_.toLocal8Bit());
        ASSERT_TRUE(writeFile(installer(), QByteArray(4096, 'i')));
    }
    void TearDown() override {
        qunsetenv("FAKE_LAUNCHER_RECORD");
        qunsetenv("FAKE_LAUNCHER_MODE");
    }

    QString installer() const { return app_ + QStringLiteral("/newversion.exe"); }

    LauncherHandOver handOver() const {
        LauncherHandOver handOver(app_, app_ + QStringLiteral("/ozracast"),
                                  platform::parseSigningPublicKey(signer_->publicKeyBase64()));
        // Bounds the wait for the ready event. The hang mode never sets it, so that case takes
        // about this long.
        handOver.setReadyWaitMs(4000);
        return handOver;
    }

    QStringList recordedArguments() const {
        // A missing record reads as no bytes and gives an empty list. Skipping empty parts drops
        // the piece after the last line break, so seven written lines give seven entries.
        return QString::fromUtf8(readFile(record_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir_;
    QString app_;
    QString record_;
    std::unique_ptr<platform::testing::TestSigner> signer_;
    std::unique_ptr<platform::testing::TestSigner> other_;
};

// The fake launcher exits 0 only when it gets seven arguments and can open and set the event named
// by the fourth. Confirmed therefore shows that the event existed before the launcher looked for
// it and that its name arrived unchanged.
TEST_F(HandOver, LauncherThatSetsTheReadyEvent) {
    ASSERT_TRUE(signer_->sign(installer().toStdString()));
    qputenv("FAKE_LAUNCHER_MODE", "ready");
    LogRecorder log;
    // An arbitrary process id for the responder host; it has to come out again as the third
    // argument.
    LauncherHandOver::Result result = handOver().run(4242);
    ASSERT_EQ(result.outcome, Outcome::Confirmed);
    ASSERT_TRUE(result.launcher.valid());
    EXPECT_EQ(result.launcher.wait(std::chrono::seconds(30)), platform::ProcessWaitResult::Exited);
    const QStringList arguments = recordedArguments();
    // An ASSERT, because the indexing below needs all seven entries.
    ASSERT_EQ(arguments.size(), 7) << arguments.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(arguments[0], QStringLiteral("--protocol=2"));
    EXPECT_EQ(arguments[1], QString::number(getpid()));
    EXPECT_EQ(arguments[2], QStringLiteral("4242"));
    EXPECT_EQ(arguments[3], result.readyEventName);
    // Only the fixed part and this process's id are compared; what follows the last underscore is
    // left open, and the check above ties the whole name to the result.
    EXPECT_TRUE(arguments[3].startsWith(
        QStringLiteral("Local\\MorvaneUpdateLauncherReady_%1_").arg(getpid())));
    EXPECT_EQ(arguments[4], installer());
    EXPECT_EQ(arguments[5], app_ + QStringLiteral("/ozracast"));
    EXPECT_EQ(arguments[6], app_ + QStringLiteral("/morvane_mdns"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("更新启动器就绪，launcherPid=%1").arg(result.launcher.pid())));
}

// One launcher is gone before it sets the event, the other stays alive without setting it. Both
// must give the same outcome, and run() must hand back a launcher that has already ended.
TEST_F(HandOver, LaunchersThatDoNotConfirmAreEnded) {
    ASSERT_TRUE(signer_->sign(installer().toStdString()));
    for (const char* mode : {"exit", "hang"}) {
        SCOPED_TRACE(mode);
        qputenv("FAKE_LAUNCHER_MODE", mode);
        // Without this, the record of the "exit" round could satisfy the argument check of the
        // "hang" round.
        QFile::remove(record_);
        LogRecorder log;
        LauncherHandOver::Result result = handOver().run(0);
        EXPECT_EQ(result.outcome, Outcome::NotConfirmed);
        // value() yields an empty string when no record was written, so the check fails instead of
        // reading past the end of the list.
        EXPECT_EQ(recordedArguments().value(2), QStringLiteral("0")) << "no responder host";
        EXPECT_TRUE(log.contains(QStringLiteral("更新启动器未完成就绪握手，waitResult=")));
        ASSERT_TRUE(result.launcher.valid());
        // Asked without waiting: the hanging launcher would sleep for 600 seconds, so it can only
        // have exited by now because run() ended it.
        EXPECT_TRUE(result.launcher.hasExited()) << "the launcher does not outlive a refusal";
    }
}

TEST_F(HandOver, InstallersThatNeverStartALauncher) {
    struct Case {
        const char* name;
        // Runs after the loop has put back the launcher and an unsigned installer, so it states
        // only what differs in its case.
        std::function<void()> prepare;
        Outcome outcome;
        const char* logged;
    };
    const Case cases[] = {
        {"empty installer",
         [&] {
             writeFile(installer(), QByteArray());
             // Signed with the accepted key, so the signature is not what stands in the way; the
             // expected outcome is the one for missing files.
             signer_->sign(installer().toStdString());
         },
         Outcome::FilesMissing, "更新文件或引导器不存在，保留当前版本继续运行"},
        {"no launcher",
         [&] {
             signer_->sign(installer().toStdString());
             QFile::remove(app_ + QStringLiteral("/launcher"));
         },
         Outcome::FilesMissing, "更新文件或引导器不存在，保留当前版本继续运行"},
        {"signed by another key", [&] { other_->sign(installer().toStdString()); },
         Outcome::NotVerified, "更新安装包签名校验失败"},
        {"unsigned", [] {}, Outcome::NotVerified, "更新安装包签名校验失败"},
        {"changed after signing",
         [&] {
             signer_->sign(installer().toStdString());
             // The new content has the same 4096 bytes in length, so only a check of the content
             // against the signature can notice the change.
             writeFile(installer(), QByteArray(4096, 'j'));
         },
         Outcome::NotVerified, "更新安装包签名校验失败"},
    };
    // A launcher started by mistake would confirm in this mode and leave its record, so the
    // outcome and the record check would both show it.
    qputenv("FAKE_LAUNCHER_MODE", "ready");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(record_);
        QFile::remove(installer() + QStringLiteral(".sig"));
        // QFile::copy does not overwrite, so this has an effect only after the "no launcher" case
        // removed the file.
        QFile::copy(QStringLiteral(OZRA_FAKE_LAUNCHER), app_ + QStringLiteral("/launcher"));
        writeFile(installer(), QByteArray(4096, 'i'));
        c.prepare();
        LogRecorder log;
        const LauncherHandOver::Result result = handOver().run(0);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged)));
        // The fake launcher writes its record before it looks at its mode, so a missing file
        // speaks for a launcher that never ran.
        EXPECT_FALSE(QFile::exists(record_)) << "the launcher was started";
        EXPECT_FALSE(result.launcher.valid());
    }
}

}  // namespace
