// Hostile input through the real program: an account service whose replies
// are 1 GiB long (made on the fly by the local stand-in) or drip a byte a
// second, settings files with bad lines and random bytes around the stored
// account, and things in the settings file's place that are not a small file.
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QRandomGenerator>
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

constexpr qint64 kGiB = qint64(1) << 30;
constexpr qint64 kMiB = qint64(1) << 20;

// A "VmRSS:"-style line of /proc/<pid>/status, in bytes; -1 when absent.
qint64 statusBytes(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            return parts.size() >= 2 ? parts[1].toLongLong() * 1024 : -1;
        }
    }
    return -1;
}

// Lets the peak resident size start again from the current one.
bool resetPeak(qint64 pid) {
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QByteArray configFor(const QString& baseUrl, quint16 videoPort, quint16 audioPort) {
    return QStringLiteral(
               "[Receivers]\ndiscovery=false\nandroidVideoPort=%3\nandroidAudioPort=%4\n"
               "discoveryHttpPort=0\n[AccountService]\nbaseUrl=%1\nsigningSuffix=%2\n")
        .arg(baseUrl, QLatin1String(LocalAccountService::kTestSuffix))
        .arg(videoPort)
        .arg(audioPort)
        .toUtf8();
}

bool writeSettings(const Sandbox& sandbox, const QByteArray& bytes) {
    QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    QFile ini(sandbox.settingsPath());
    return ini.open(QIODevice::WriteOnly) && ini.write(bytes) == bytes.size();
}

QJsonObject huge(bool announced, const char* type = "application/json") {
    return QJsonObject{{"bytes", kGiB}, {"length", announced}, {"type", type}};
}

// Every reader of the service's replies meets a 1 GiB body: the transfers
// are abandoned early, the program's peak resident size rises by less than
// 64 MiB, every feature logs its failure, the cached group picture stays and
// the program goes on (its receivers still listen).
TEST(HostileServiceLaunch, GigabyteRepliesAreAbandonedAndMemoryStaysFlat) {
    shell::testing::testApp();
    struct Phase {
        const char* name;
        QJsonObject scenario;
        QStringList gated;  // the huge paths, held until the baseline is read
        QStringList failures;
    };
    const QJsonObject contact{
        {"code", 200001},
        {"data", QJsonObject{{"email", "help@example.test"},
                             {"whatapp_qun", "{base}/pictures/group-huge.png"},
                             {"download_qrcode", "{base}/pictures/app-huge.png"}}}};
    const QList<Phase> phases = {
        {"JSON replies",
         {{"huge", QJsonObject{{"/v1/GetSupportConfig", huge(false)},
                               {"/v1/GetVersion", huge(true)},
                               {"/v1/GetDownload", huge(false)}}}},
         {"/v1/GetSupportConfig", "/v1/GetVersion", "/v1/GetDownload"},
         {"Get WhatsApp contact failed: \"the reply passed its cap of 1048576 bytes\"",
          "[account/update] update check failed: the reply passed its cap of 1048576 bytes",
          "[ui/app-url] phone-app download address request failed: the reply passed its cap "
          "of 1048576 bytes"}},
        {"pictures",
         {{"support_config", contact},
          {"huge", QJsonObject{{"/pictures/group-huge.png", huge(false, "image/png")},
                               {"/pictures/app-huge.png", huge(true, "image/png")},
                               {"/avatar/huge.png", huge(false, "image/png")}}}},
         {"/pictures/group-huge.png", "/pictures/app-huge.png", "/avatar/huge.png"},
         {"Download WhatsApp group QR code failed: the reply passed its cap of 10485760 bytes",
          "Download app QR code failed: the reply passed its cap of 10485760 bytes",
          "[shell/service] avatar reply abandoned"}},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        QJsonObject scenario = phase.scenario;
        QJsonObject gates;
        for (const QString& path : phase.gated) {
            gates.insert(path, QStringLiteral("huge"));
        }
        scenario.insert(QStringLiteral("gate"), gates);
        LocalAccountService service;
        ASSERT_TRUE(service.start(scenario)) << service.errorOutput().toStdString();
        Sandbox sandbox;
        const quint16 videoPort = shell::testing::freeTcpPort();
        const quint16 audioPort = shell::testing::freeTcpPort();
        ASSERT_TRUE(sandbox.writeConfig(configFor(service.baseUrl(), videoPort, audioPort)));
        ASSERT_TRUE(writeSettings(
            sandbox, QStringLiteral("[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\n"
                                    "token=tok-e2e-0032\navtarurl=%1/avatar/huge.png\n")
                         .arg(service.baseUrl())
                         .toUtf8()));
        // A group picture of an earlier run, which a failed download keeps.
        const QString groupCache =
            sandbox.configHome() + QStringLiteral("/Morvane/WhatsAppGroup.cache");
        QImage earlier(32, 32, QImage::Format_RGB32);
        earlier.fill(Qt::darkGreen);
        ASSERT_TRUE(earlier.save(groupCache, "PNG"));
        QFile cacheFile(groupCache);
        ASSERT_TRUE(cacheFile.open(QIODevice::ReadOnly));
        const QByteArray cachedBytes = cacheFile.readAll();
        cacheFile.close();

        QProcess* program = sandbox.launch();
        const qint64 pid = program->processId();
        ASSERT_GT(pid, 0);
        const qsizetype expected = phase.gated.size();
        ASSERT_TRUE(waitWhilePumping(
            [&] { return service.waitingAt(QStringLiteral("huge")) == expected; }, 60000))
            << "held: " << service.waitingAt(QStringLiteral("huge")) << "\n"
            << sandbox.log().toStdString();
        ASSERT_TRUE(waitWhilePumping(
            [&] {
                return shell::testing::tcpPortListening(videoPort) &&
                       shell::testing::tcpPortListening(audioPort);
            },
            30000))
            << sandbox.log().toStdString();
        const qint64 baseline = statusBytes(pid, "VmRSS:");
        ASSERT_GT(baseline, 0);
        ASSERT_TRUE(resetPeak(pid));

        ASSERT_TRUE(service.release(QStringLiteral("huge")));
        for (const QString& failure : phase.failures) {
            EXPECT_TRUE(sandbox.waitForLog(failure, 1, 60000)) << failure.toStdString() << "\n"
                                                               << sandbox.log().toStdString();
        }
        const qint64 peak = statusBytes(pid, "VmHWM:");
        RecordProperty("peak_rise_bytes", std::to_string(peak - baseline));
        EXPECT_LT(peak - baseline, 64 * kMiB) << "baseline " << baseline << " peak " << peak;
        // The transfers ended early: the service sent a small part of each.
        ASSERT_TRUE(waitWhilePumping(
            [&] {
                qsizetype ended = 0;
                for (const QString& path : phase.gated) {
                    ended += service.requestsTo(path).size();
                }
                return ended == expected;
            },
            30000));
        for (const QString& path : phase.gated) {
            for (const LocalAccountService::Request& request : service.requestsTo(path)) {
                EXPECT_LT(request.sent, 64 * kMiB) << path.toStdString();
            }
        }
        // One log line per abandoned reply.
        EXPECT_EQ(sandbox.log().count(QStringLiteral("reply abandoned: its body passes")),
                  expected);
        // The program goes on with what it had.
        EXPECT_EQ(program->state(), QProcess::Running);
        EXPECT_TRUE(shell::testing::tcpPortListening(videoPort));
        ASSERT_TRUE(cacheFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(cacheFile.readAll(), cachedBytes);
        sandbox.killAll();
    }
}

// A byte a second: Qt's transfer time-out never fires on such a reply.
QJsonObject dripping() {
    return QJsonObject{{"interval", 1.0}, {"bytes", 1}};
}

// Replies that drip a byte a second, through the program at the real
// deadline, in two programs side by side: every request to the service and
// the site (the support contact, the update check, the phone-app address,
// both support pictures, the avatar) ends about 30 s after it was sent, long
// before the service would have sent its whole body, and its end is logged;
// an installer whose bytes stop ends 30 s after the last one with the
// network notice. The programs keep what they had and go on.
TEST(HostileServiceLaunch, DrippingRepliesEndAtTheirDeadline) {
    shell::testing::testApp();
    struct Program {
        const char* name;
        QJsonObject scenario;
        QStringList dripped;    // paths whose replies drip
        QStringList failures;   // log lines of their ends
        QString email;          // the support address stored at the end
        QStringList unwritten;  // files that must not appear under HOME
        std::unique_ptr<LocalAccountService> service;
        std::unique_ptr<Sandbox> sandbox;
        QProcess* process = nullptr;
        quint16 videoPort = 0;
        QByteArray cachedGroup;
    };
    const QString deadline =
        QStringLiteral("the reply was not complete within its deadline of 30000 ms");
    std::vector<Program> programs(2);
    programs[0].name = "JSON replies";
    programs[0].scenario = QJsonObject{{"drip", QJsonObject{{"/v1/GetSupportConfig", dripping()},
                                                            {"/v1/GetVersion", dripping()},
                                                            {"/v1/GetDownload", dripping()}}}};
    programs[0].dripped = {"/v1/GetSupportConfig", "/v1/GetVersion", "/v1/GetDownload"};
    programs[0].email = QStringLiteral("earlier@example.test");
    programs[0].unwritten = {"appQrCode.png"};
    programs[0].failures = {"Get WhatsApp contact failed: \"" + deadline + "\"",
                            "[account/update] update check failed: " + deadline,
                            "[ui/app-url] phone-app download address request failed: " + deadline};
    programs[1].name = "pictures and the installer";
    programs[1].dripped = {"/files/group.png", "/files/app.png", "/avatar/u-e2e.png"};
    programs[1].email = QStringLiteral("help@example.test");
    programs[1].unwritten = {"appQrCode.png", "avatar_*"};
    programs[1].failures = {
        "Download WhatsApp group QR code failed: " + deadline,
        "Download app QR code failed: " + deadline,
        "[shell/service] avatar reply abandoned: not complete within 30000 ms",
        "[account/update] the installer download stalled: no byte for 30000 ms after 4096 bytes",
        "[shell/notice] notice 27 queued"};
    for (Program& program : programs) {
        program.sandbox = std::make_unique<Sandbox>();
        const QString tmp = program.sandbox->tmpFolder();
        // Pictures of a few kilobytes: minutes at a byte a second.
        QImage served(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < served.height(); ++y) {
            for (int x = 0; x < served.width(); ++x) {
                served.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 0xff));
            }
        }
        ASSERT_TRUE(served.save(tmp + "/group.png", "PNG") && served.save(tmp + "/app.png", "PNG"));
        QFile installer(tmp + "/installer");
        ASSERT_TRUE(installer.open(QIODevice::WriteOnly));
        installer.write(QByteArray(64 * 1024, 'I'));
        installer.close();
        if (program.scenario.isEmpty()) {
            program.scenario = QJsonObject{
                {"support_config",
                 QJsonObject{{"code", 200001},
                             {"data", QJsonObject{{"email", "help@example.test"},
                                                  {"whatapp_qun", "{base}/files/group.png"},
                                                  {"download_qrcode", "{base}/files/app.png"}}}}},
                {"version",
                 QJsonObject{
                     {"code", 200001},
                     {"data", QJsonObject{{"data", QJsonObject{{"version", "1.0.21"},
                                                               {"url", "{base}/files/newversion"},
                                                               {"update_log", "Faster"}}}}}}},
                {"files", QJsonObject{{"group.png", QJsonObject{{"path", tmp + "/group.png"},
                                                                {"type", "image/png"}}},
                                      {"app.png", QJsonObject{{"path", tmp + "/app.png"},
                                                              {"type", "image/png"}}},
                                      {"newversion", QJsonObject{{"path", tmp + "/installer"}}}}},
                {"stall_after", QJsonObject{{"/files/newversion", 4096}}},
                {"drip", QJsonObject{{"/files/group.png", dripping()},
                                     {"/files/app.png", dripping()},
                                     {"/avatar/u-e2e.png", dripping()}}}};
        }
        program.service = std::make_unique<LocalAccountService>();
        ASSERT_TRUE(program.service->start(program.scenario))
            << program.service->errorOutput().toStdString();
        program.videoPort = shell::testing::freeTcpPort();
        ASSERT_TRUE(program.sandbox->writeConfig(configFor(
            program.service->baseUrl(), program.videoPort, shell::testing::freeTcpPort())));
        ASSERT_TRUE(writeSettings(
            *program.sandbox,
            QStringLiteral("[TechSupport]\nemail=earlier@example.test\n[UserInfo]\n"
                           "email=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0040\n"
                           "avtarurl=%1/avatar/u-e2e.png\n")
                .arg(program.service->baseUrl())
                .toUtf8()));
        // A group picture of an earlier run, which a failed download keeps.
        QImage earlier(32, 32, QImage::Format_RGB32);
        earlier.fill(Qt::darkGreen);
        QBuffer buffer(&program.cachedGroup);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && earlier.save(&buffer, "PNG"));
        QFile cache(program.sandbox->configHome() + QStringLiteral("/Morvane/WhatsAppGroup.cache"));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(program.cachedGroup);
    }
    for (Program& program : programs) {
        program.process = program.sandbox->launch();
    }
    for (Program& program : programs) {
        SCOPED_TRACE(program.name);
        for (const QString& failure : program.failures) {
            EXPECT_TRUE(program.sandbox->waitForLog(failure, 1, 120000))
                << failure.toStdString() << "\n"
                << program.sandbox->log().toStdString();
        }
    }
    for (Program& program : programs) {
        SCOPED_TRACE(program.name);
        // Each dripped reply ended near its deadline: a few dozen of its
        // bytes went out, of a body the service would have dripped for
        // minutes.
        for (const QString& path : program.dripped) {
            ASSERT_TRUE(waitWhilePumping(
                [&] { return !program.service->requestsTo(path).isEmpty(); }, 30000))
                << path.toStdString();
            const qint64 sent = program.service->requestsTo(path)[0].sent;
            EXPECT_GT(sent, 15) << path.toStdString();
            EXPECT_LT(sent, 60) << path.toStdString();
        }
        EXPECT_EQ(program.sandbox->log().count(QStringLiteral("reply abandoned: not complete")),
                  program.dripped.size());
        EXPECT_FALSE(program.sandbox->log().contains(QStringLiteral("tok-e2e-0040")));
        // What the program had stays: the support address, the cached group
        // picture; no phone-app picture, avatar or installer was written.
        EXPECT_EQ(program.process->state(), QProcess::Running);
        EXPECT_TRUE(shell::testing::tcpPortListening(program.videoPort));
        QFile cache(program.sandbox->configHome() + QStringLiteral("/Morvane/WhatsAppGroup.cache"));
        ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
        EXPECT_EQ(cache.readAll(), program.cachedGroup);
        const QString home = QFileInfo(program.sandbox->configHome()).absolutePath();
        QDirIterator written(home, program.unwritten, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(written.hasNext()) << written.next().toStdString();
        EXPECT_TRUE(QDir(program.sandbox->appFolder())
                        .entryList({QStringLiteral("newversion*")}, QDir::Files)
                        .isEmpty());
        program.sandbox->killAll();
        EXPECT_TRUE(Sandbox::waitForExit(program.process));
        QSettings stored(program.sandbox->settingsPath(), QSettings::IniFormat);
        EXPECT_EQ(stored.value(QStringLiteral("TechSupport/email")).toString(), program.email);
    }
}

// Damaged settings files: each bad line costs only itself; the account is
// loaded, the receivers start and the damaged copy is set aside unchanged.
TEST(DamagedSettingsLaunch, AccountLoadedReceiversStartAndCopySetAside) {
    shell::testing::testApp();
    QRandomGenerator random(3200);
    const auto noise = [&random](qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes) {
            c = static_cast<char>(random.generate() & 0xff);
        }
        return bytes;
    };
    const QByteArray format = "[FormatInfo]\nfps=30\nresolution=1080\nwifiCast=720P\n";
    const QByteArray cache = "[CacheInfo]\nspeakerVolume=60\nmicVolume=50\n";
    const QByteArray account =
        "[UserInfo]\nemail=damaged@example.test\nnickname=Damaged\nuserid=u-32\n"
        "token=tok-settings-32\n";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a carriage return inside a line", format + "vcamName=Cam\rera\n" + cache + account},
        {"a line starting with '#'", format + "# edited by hand\n" + cache + account},
        {"a lone invalid UTF-8 byte", format + cache + "\xe2\n" + account},
        {"random bytes around the account", noise(256 * 1024) + '\n' + account + noise(256 * 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        const quint16 videoPort = shell::testing::freeTcpPort();
        const quint16 audioPort = shell::testing::freeTcpPort();
        ASSERT_TRUE(
            sandbox.writeConfig(QStringLiteral("[Receivers]\ndiscovery=false\nandroidVideoPort=%1\n"
                                               "androidAudioPort=%2\ndiscoveryHttpPort=0\n")
                                    .arg(videoPort)
                                    .arg(audioPort)
                                    .toUtf8()));
        ASSERT_TRUE(writeSettings(sandbox, c.bytes));
        sandbox.launch();
        EXPECT_TRUE(sandbox.waitForLog(
            QStringLiteral("signed-in account loaded; starting the cast receivers"), 1, 30000))
            << sandbox.log().toStdString();
        EXPECT_TRUE(waitWhilePumping(
            [&] {
                return shell::testing::tcpPortListening(videoPort) &&
                       shell::testing::tcpPortListening(audioPort);
            },
            30000))
            << sandbox.log().toStdString();
        const QDir folder(sandbox.configHome() + QStringLiteral("/Morvane"));
        const QStringList aside = folder.entryList({QStringLiteral("morvane.ini.corrupt-*")});
        ASSERT_EQ(aside.size(), 1) << sandbox.log().toStdString();
        QFile copy(folder.filePath(aside[0]));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), c.bytes);
        EXPECT_TRUE(sandbox.log().contains(QStringLiteral("dropped line")));
        EXPECT_FALSE(sandbox.log().contains(QStringLiteral("tok-settings-32")));
        sandbox.killAll();
    }
}

// What stands in the settings file's place and is no small regular file (a
// link to an endless device, a pipe nobody writes, a 200 MB file with the
// account at its end) is not read: the program starts at once with
// first-run values and its usual memory, says so in one line, keeps the
// thing aside unread, and its orderly quit leaves a fresh settings file.
TEST(NoSmallSettingsFileLaunch, StartsWithFirstRunValuesAndSetsItAside) {
    shell::testing::testApp();
    const QByteArray account = "[UserInfo]\nemail=big@example.test\nuserid=u-38\n";
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        mode_t kind;
    };
    const Case cases[] = {
        {"a link to /dev/zero",
         [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); },
         S_IFLNK},
        {"a named pipe",
         [](const QString& path) {
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         },
         S_IFIFO},
        {"200 MB with the account at its end",
         [&account](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.resize(200'000'000) &&
                    file.seek(200'000'000) && file.write(account) == account.size();
         },
         S_IFREG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        const QString folder = sandbox.configHome() + QStringLiteral("/Morvane");
        QDir().mkpath(folder);
        ASSERT_TRUE(c.make(sandbox.settingsPath()));
        QProcess* program = sandbox.launch();
        ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("BOOT: before exec"), 1, 30000))
            << sandbox.log().toStdString();
        const QString log = sandbox.log();
        EXPECT_EQ(log.count(QStringLiteral("[shell/settings] settings file")), 1)
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("is not read; moved aside as")));
        EXPECT_TRUE(log.contains(QStringLiteral("frame rate 60, resolution \"1080\"")));
        EXPECT_FALSE(log.contains(QStringLiteral("signed-in account loaded")));
        // A run that read the thing would hold hundreds of megabytes.
        const qint64 peak = statusBytes(program->processId(), "VmHWM:");
        std::cout << c.name << ": peak resident " << peak / kMiB << " MiB\n";
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 400 * kMiB);
        const QStringList aside = QDir(folder).entryList({QStringLiteral("morvane.ini.corrupt-*")},
                                                         QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder + u'/' + aside[0]).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
        sandbox.killAll();
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_TRUE(QFileInfo(sandbox.settingsPath()).isFile());
        EXPECT_FALSE(QFileInfo(sandbox.settingsPath()).isSymLink());
        EXPECT_LT(QFileInfo(sandbox.settingsPath()).size(), 4096);
        QFile fresh(sandbox.settingsPath());
        ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fresh.readAll().contains("fps=60"));
    }
}

}  // namespace
