// The account service through the real program, against the local stand-in
// on loopback: the configuration accepts its http address, the support
// contact is asked for with a correct "sign" and the signed-in token, its
// two pictures land in their per-user folders under fixed names, and the
// e-mail address reaches the settings file. Plain http anywhere else is
// refused.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QSettings>
#include <gtest/gtest.h>

#include "shell/tests/TestApp.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"
#include "tools/account_service/LocalAccountService.h"

namespace {

using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;
using tools::account::LocalAccountService;

QString findFile(const QString& root, const QString& name) {
    // QDir::Hidden also lets the iterator enter folders whose names start with a dot; without it a
    // picture below such a folder would be missed.
    QDirIterator it(root, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// The two-argument arg() fills %1 and %2 in one pass, so a percent sequence inside the address is
// not replaced by the suffix.
QByteArray configFor(const QString& baseUrl) {
    return QStringLiteral(
               "[Receivers]\ndiscovery=false\nandroidVideoPort=0\nandroidAudioPort=0\n"
               "discoveryHttpPort=0\n[AccountService]\nbaseUrl=%1\nsigningSuffix=%2\n")
        .arg(baseUrl, QLatin1String(LocalAccountService::kTestSuffix))
        .toUtf8();
}

TEST(AccountServiceLaunch, SupportContactArrivesSignedAndIsCached) {
    shell::testing::testApp();
    Sandbox sandbox;
    const QString pictures = sandbox.tmpFolder();
    ASSERT_TRUE(QImage(64, 64, QImage::Format_RGB32).save(pictures + "/group.png", "PNG"));
    // The size differs from the 64 by 64 group picture, so the later size check would also notice
    // if the two downloads were swapped.
    QImage app(48, 48, QImage::Format_RGB32);
    app.fill(Qt::darkBlue);
    ASSERT_TRUE(app.save(pictures + "/app.jpg", "JPG"));
    LocalAccountService service;
    const QJsonObject scenario{
        {"support_config",
         QJsonObject{{"code", 200001},
                     {"data", QJsonObject{{"email", "help@example.test"},
                                          {"whatapp_qun", "{base}/files/group.png"},
                                          {"download_qrcode", "{base}/files/app.jpg"}}}}},
        {"files", QJsonObject{{"group.png", QJsonObject{{"path", pictures + "/group.png"},
                                                        {"type", "image/png"}}},
                              {"app.jpg", QJsonObject{{"path", pictures + "/app.jpg"},
                                                      {"type", "application/octet-stream"}}}}}};
    // GTEST_FAIL returns from the test, so the program is not launched without its service.
    if (!service.start(scenario)) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    ASSERT_TRUE(sandbox.writeConfig(configFor(service.baseUrl())));
    QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    {
        // The inner block ends the QFile's life, which flushes and closes it, so the whole text is
        // on disk before the launch.
        QFile ini(sandbox.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0002\n");
    }
    QProcess* program = sandbox.launch();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("account service configured")))
        << sandbox.log().toStdString();
    const QString groupCache =
        sandbox.configHome() + QStringLiteral("/Morvane/WhatsAppGroup.cache");
    const QString home = QFileInfo(sandbox.configHome()).absolutePath();
    QString appPicture;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            appPicture = findFile(home, QStringLiteral("appQrCode.png"));
            // The two downloads may finish in either order, so the wait needs both files.
            return QFile::exists(groupCache) && !appPicture.isEmpty();
        },
        30000))
        << sandbox.log().toStdString();
    // A file that cannot be decoded gives a null QImage, so its mere existence is not enough.
    EXPECT_FALSE(QImage(groupCache).isNull());
    EXPECT_EQ(QImage(appPicture).size(), QSize(48, 48));
    // The served address ends in app.jpg; a name built from that suffix would show up here.
    EXPECT_TRUE(findFile(home, QStringLiteral("appQrCode.jpg")).isEmpty());

    // The phone-app link request at 1000 ms goes to the same service.
    ASSERT_TRUE(waitWhilePumping(
        [&] { return !service.requestsTo(QStringLiteral("/v1/GetDownload")).isEmpty(); }, 30000));
    const QString tokenHash = QString::fromLatin1(
        QCryptographicHash::hash("tok-e2e-0002", QCryptographicHash::Sha256).toHex());
    const auto contact = service.requestsTo(QStringLiteral("/v1/GetSupportConfig"));
    // This must be an ASSERT, since contact[0] is read next; a repeated request fails it too.
    ASSERT_EQ(contact.size(), 1);
    EXPECT_TRUE(contact[0].signOk);
    EXPECT_EQ(contact[0].authorizationSha256, tokenHash);
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/v1/GetDownload"))[0].signOk);
    EXPECT_FALSE(sandbox.log().contains(QStringLiteral("tok-e2e-0002")));

    // The e-mail address is in the settings file for the next start.
    sandbox.killAll();
    // The settings are read only after the exit, when the program can no longer be writing them.
    EXPECT_TRUE(Sandbox::waitForExit(program));
    QSettings stored(sandbox.settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("TechSupport/email")).toString(),
              QStringLiteral("help@example.test"));
}

TEST(AccountServiceLaunch, PlainHttpOnlyOnLoopback) {
    shell::testing::testApp();
    struct Case {
        const char* baseUrl;
        const char* logged;
    };
    const Case cases[] = {
        {"http://localhost:9", "account service configured"},
        {"http://accounts.example.test", "AccountService/baseUrl ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseUrl);
        // A new sandbox for each case keeps the first program's log out of the second wait.
        Sandbox sandbox;
        ASSERT_TRUE(sandbox.writeConfig(configFor(QLatin1String(c.baseUrl))));
        sandbox.launch();
        EXPECT_TRUE(sandbox.waitForLog(QLatin1String(c.logged))) << sandbox.log().toStdString();
        sandbox.killAll();
    }
}

}  // namespace
