// The run command's set-up (scripts/local-account-service.sh, sourced by
// scripts/run.sh) in a real shell: with no service in ozracast.conf it
// starts the local stand-in on loopback, writes the program's configuration
// with the service filled in and the other values kept, and ends the
// stand-in with the shell; a configured service is left alone.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/tests/TestApp.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::waitWhilePumping;

// Sources the set-up for `folder`, then prints the configuration the
// program would read, the stand-in's process id and its start page.
QString runSetUp(const QString& folder, const QString& config) {
    const QString script =
        QStringLiteral(
            "set -eu; source '%1/scripts/local-account-service.sh'; "
            "ozra_local_account_service '%2'; echo \"config=${OZRACAST_CONFIG:-none}\"; "
            "echo \"pid=${OZRA_LOCAL_SERVICE_PID:-none}\"; "
            "if [ -n \"${OZRA_LOCAL_SERVICE_PID:-}\" ]; then cat \"$OZRACAST_CONFIG\"; "
            "base=$(sed -n 's/^baseUrl = //p' \"$OZRACAST_CONFIG\"); "
            "python3 -c 'import sys, urllib.request; "
            "print(urllib.request.urlopen(sys.argv[1] + \"/\", timeout=15).read().decode())' "
            "\"$base\"; fi")
            .arg(QStringLiteral(OZRA_SOURCE_DIR), folder);
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("OZRACAST_CONFIG"));
    // Names the case's file even when it does not exist. The script prints the variable after the
    // set-up, which shows whether it was pointed elsewhere.
    environment.insert(QStringLiteral("OZRACAST_CONFIG"), config);
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    // On a time-out the result is an empty string, so the caller's checks for expected text fail
    // and the test does not hang.
    if (!waitWhilePumping([&] { return shell.state() == QProcess::NotRunning; }, 60000)) {
        shell.kill();
        shell.waitForFinished(5000);
        return {};
    }
    // Errors follow the normal output, so a message from bash or Python appears in the text of a
    // failed check.
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
}

TEST(RunSetUp, StartsTheLocalServiceOnlyWhenNoneIsConfigured) {
    shell::testing::testApp();
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(QFile::copy(shell::testing::Sandbox::buildFolder() + "/account_service.py",
                            folder + "/account_service.py"));
    struct Case {
        const char* name;
        const char* config;
        bool started;
    };
    // An empty baseUrl counts as no service. The port 4321 is there to show that other values
    // survive the rewriting.
    const Case cases[] = {
        {"no service named", "[AccountService]\nbaseUrl=\n[Receivers]\nandroidVideoPort=4321\n",
         true},
        {"no file", nullptr, true},
        {"a service named", "[AccountService]\nbaseUrl=https://api.example.test\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString config = folder + "/ozracast.conf";
        // The cases share one path, so without this the "no file" case would find the file of the
        // case before it.
        QFile::remove(config);
        if (c.config != nullptr) {
            QFile file(config);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.config);
        }
        const QString out = runSetUp(folder, config);
        if (!c.started) {
            EXPECT_TRUE(out.contains("config=" + config)) << out.toStdString();
            EXPECT_TRUE(out.contains("pid=none")) << out.toStdString();
            continue;
        }
        // The input is written without spaces round the equals sign, so "baseUrl = " can match
        // only in the configuration that the set-up wrote. The same goes for the port below.
        EXPECT_TRUE(out.contains(
            QRegularExpression(QStringLiteral("baseUrl = http://127\\.0\\.0\\.1:\\d+\\n"))))
            << out.toStdString();
        EXPECT_TRUE(
            out.contains(QRegularExpression(QStringLiteral("signingSuffix = [A-Za-z0-9]{24}\\n"))))
            << out.toStdString();
        EXPECT_TRUE(out.contains(QRegularExpression(
            QStringLiteral("manualUpdateCheckUrl = http://127\\.0\\.0\\.1:\\d+/update/v1/"
                           "GetVersion\\n"))))
            << out.toStdString();
        EXPECT_TRUE(out.contains("No sign-in is waiting")) << out.toStdString();
        if (c.config != nullptr) {
            EXPECT_TRUE(out.contains("androidVideoPort = 4321")) << out.toStdString();
        }
        // Matches digits only, so "pid=none" fails here and no folder of that name is looked up in
        // /proc.
        const QRegularExpressionMatch pid =
            QRegularExpression(QStringLiteral("pid=(\\d+)")).match(out);
        ASSERT_TRUE(pid.hasMatch()) << out.toStdString();
        // The process may outlive the shell by a moment, so its /proc folder is given 15 s to
        // disappear.
        EXPECT_TRUE(waitWhilePumping(
            [&] { return !QDir(QStringLiteral("/proc/") + pid.captured(1)).exists(); }, 15000))
            << "the stand-in ends with the shell";
    }
}

}  // namespace
