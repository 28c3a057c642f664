// The software update through the real program, against the local stand-in
// of the account service: the automatic check 300 ms after start offers a
// newer version, the update dialog downloads the installer and its
// signature into the program's folder, and only an installer signed by the
// key pinned in ozracast.conf is handed to the launcher (a fake one beside
// the program that sets the ready event), after which the program ends on
// its own. Signed by another key, no launcher runs and the program stays.
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/signature/tests/TestSigner.h"
#include "shell/tests/TestApp.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"
#include "tools/account_service/LocalAccountService.h"

namespace {

using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;
using tools::account::LocalAccountService;

// Both cases run the same launch with the same pinned public key in the configuration; the key
// that signs the served installer is what tells them apart.
TEST(UpdateLaunch, OnlyThePinnedKeysInstallerIsHandedOver) {
    shell::testing::testApp();
    QTemporaryDir keys;
    ASSERT_TRUE(QDir().mkpath(keys.path() + "/pinned") && QDir().mkpath(keys.path() + "/other"));
    platform::testing::TestSigner pinned((keys.path() + "/pinned").toStdString());
    platform::testing::TestSigner other((keys.path() + "/other").toStdString());
    ASSERT_TRUE(pinned.valid() && other.valid());
    struct Case {
        const char* name;
        // A reference, so the two signers must outlive the case table; they are declared before it
        // for that reason.
        const platform::testing::TestSigner& signer;
        bool handedOver;
    };
    const Case cases[] = {
        {"signed by the pinned key", pinned, true},
        {"signed by another key", other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh sandbox, so a launcher record or download from the first case
        // cannot decide the checks of the second.
        Sandbox sandbox;
        const QString installer = sandbox.tmpFolder() + "/served-installer";
        {
            // The inner block ends the life of the file object, which flushes and closes it before
            // the service can serve it. The size is 3 << 20, or 3,145,728 bytes, and is compared
            // again after the download.
            QFile file(installer);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(3 << 20, 'I'));
        }
        const QJsonObject scenario{
            {"version",
             QJsonObject{
                 {"code", 200001},
                 {"data", QJsonObject{{"data", QJsonObject{{"version", "1.0.21"},
                                                           {"url", "{base}/files/newversion"},
                                                           {"update_log", "Faster"}}}}}}},
            {"files", QJsonObject{{"newversion", QJsonObject{{"path", installer}}}}},
            {"signing_key", QString::fromStdString(c.signer.keyPath())}};
        // The service has to run before the configuration is written, since its base URL is known
        // only once start() has succeeded.
        LocalAccountService service;
        if (!service.start(scenario)) {
            GTEST_FAIL() << "the local account service could not be started";
        }
        // The pinned key is the same in both cases, whoever signs. The three values go through one
        // arg() call, which fills them in a single pass, so a percent sign inside one value is not
        // taken for a placeholder.
        ASSERT_TRUE(
            sandbox.writeConfig(QStringLiteral("[Receivers]\ndiscovery=false\nandroidVideoPort=0\n"
                                               "androidAudioPort=0\ndiscoveryHttpPort=0\n"
                                               "[AccountService]\nbaseUrl=%1\nsigningSuffix=%2\n"
                                               "[Update]\ninstallerSigningKey=%3\n")
                                    .arg(service.baseUrl(), service.suffix(),
                                         QString::fromStdString(pinned.publicKeyBase64()))
                                    .toUtf8()));
        const QString launcher = sandbox.appFolder() + "/launcher";
        ASSERT_TRUE(QFile::copy(QStringLiteral(OZRA_FAKE_LAUNCHER), launcher));
        // The record is the witness that the fake launcher ran. It has to be named in the
        // environment before launch(), because a started process keeps the environment it was
        // given.
        const QString record = sandbox.tmpFolder() + "/launcher-record";
        sandbox.setEnvironmentValue(QStringLiteral("FAKE_LAUNCHER_MODE"), QStringLiteral("ready"));
        sandbox.setEnvironmentValue(QStringLiteral("FAKE_LAUNCHER_RECORD"), record);

        QProcess* program = sandbox.launch();
        // Both cases must reach the request for the signature; their paths part only afterwards. A
        // logged request does not mean that the check is finished, so each branch below waits for
        // its own outcome.
        ASSERT_TRUE(waitWhilePumping(
            [&] { return !service.requestsTo(QStringLiteral("/files/newversion.sig")).isEmpty(); },
            60000))
            << sandbox.log().toStdString();
        const QString downloaded = sandbox.appFolder() + "/newversion.exe";
        if (c.handedOver) {
            EXPECT_TRUE(Sandbox::waitForExit(program, 60000))
                << "the program ends for the launcher\n"
                << sandbox.log().toStdString();
            EXPECT_TRUE(QFile::exists(record)) << sandbox.log().toStdString();
            QFile copy(downloaded);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            // Comparing the full 3,145,728 bytes catches a download that was cut short.
            EXPECT_EQ(copy.size(), qint64{3} << 20);
        } else {
            // Wait for the message that the signature check failed before looking at what did not
            // happen. Earlier, a running program and a missing record would prove nothing.
            EXPECT_TRUE(sandbox.waitForLog(QStringLiteral("签名校验失败"), 1, 60000))
                << sandbox.log().toStdString();
            EXPECT_EQ(program->state(), QProcess::Running);
            EXPECT_FALSE(QFile::exists(record)) << "no launcher ran";
            // In this case the program does not end on its own, so the test has to end it.
            sandbox.killAll();
            EXPECT_TRUE(Sandbox::waitForExit(program));
        }
    }
}

}  // namespace
