/*
 * Checks the log file's line format, its recreation by age, and the Qt message handler that
 * appends to it. The format and age tests call the functions directly with a fixed or injected
 * time. The last two tests set the log path, then install the handler, and put the previous
 * handler back before they check what was written. Files live in a temporary folder for each test
 * or case.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "shell/LogFile.h"
#include "shell/tests/TestApp.h"

namespace {

using shell::RotateOutcome;

// An unreadable file gives the same empty result as an empty one, so a caller that cares must
// check existence separately.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LogFileTest, LineFormatAndLevelTags) {
    // The 89 milliseconds must come out as ".089", which shows the padding to three digits.
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    struct Case {
        QtMsgType type;
        const char* file;
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {QtDebugMsg, nullptr, 0, "2026-03-04 05:06:07.089 [调试] hello (:0)\n"},
        {QtInfoMsg, nullptr, 0, "2026-03-04 05:06:07.089 [提示] hello (:0)\n"},
        {QtWarningMsg, "qwidget.cpp", 120,
         "2026-03-04 05:06:07.089 [警告] hello (qwidget.cpp:120)\n"},
        {QtCriticalMsg, nullptr, 0, "2026-03-04 05:06:07.089 [错误] hello (:0)\n"},
        {QtFatalMsg, nullptr, 0, "2026-03-04 05:06:07.089 [严重错误] hello (:0)\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::formatLogLine(time, c.type, c.file, c.line, QStringLiteral("hello")),
                  QByteArray(c.expected));
    }
}

TEST(LogFileTest, RecreatesAtFiveHoursWithInjectedClock) {
    struct Case {
        const char* name;
        qint64 ageSeconds;
        RotateOutcome expected;
    };
    // With a limit of 5 hours (18000 s), 17940 s keeps the file and 18001 s recreates it. A clock
    // one hour behind the creation time must also keep it.
    const Case cases[] = {
        {"4h59m", 4 * 3600 + 59 * 60, RotateOutcome::Kept},
        {"5h", 5 * 3600 + 1, RotateOutcome::Recreated},
        {"9h", 9 * 3600, RotateOutcome::Recreated},
        {"future", -3600, RotateOutcome::Kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The "app" folder does not exist yet, so the first rotation has to make it; opening for
        // append would not.
        const QString path = dir.filePath(QStringLiteral("app/morvane_log.txt"));
        ASSERT_EQ(shell::rotateLogFile(path, 5), RotateOutcome::Created);
        {
            // The inner scope closes the file, so the line is on disk before the next rotation.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(shell::formatLogLine(QDateTime::currentDateTime(), QtInfoMsg, nullptr, 0,
                                            QStringLiteral("old line")));
        }
        const QDateTime created = shell::logFileCreationTime(path);
        ASSERT_TRUE(created.isValid());
        // The clock is set relative to the file's real creation time, so no case has to wait for
        // hours.
        const RotateOutcome outcome =
            shell::rotateLogFile(path, 5, [&] { return created.addSecs(c.ageSeconds); });
        EXPECT_EQ(outcome, c.expected);
        const bool kept = readFile(path).contains("old line");
        EXPECT_EQ(kept, c.expected == RotateOutcome::Kept);
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST(LogFileTest, HandlerAppendsWholeLinesFromManyThreads) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("morvane_log.txt"));
    qInfo() << "before the handler";  // not in the file
    shell::setLogFilePath(path);
    QtMessageHandler previous = qInstallMessageHandler(shell::logMessageHandler);
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    QList<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.append(QThread::create([t] {
            for (int i = 0; i < kLines; ++i) {
                // Without noquote() the text would be quoted and miss the pattern below. The 200
                // padding characters make lines mixed by two threads easy to detect.
                qWarning().noquote() << QStringLiteral("thread %1 line %2 ").arg(t).arg(i) +
                                            QString(200, QLatin1Char('x'));
            }
        }));
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    // Restored only after all threads have ended, so no line misses the file, and before the
    // ASSERT checks, which leave the test on failure.
    qInstallMessageHandler(previous);
    const QList<QByteArray> lines = readFile(path).split('\n');
    ASSERT_EQ(lines.size(), kThreads * kLines + 1);  // last element after final \n
    const QRegularExpression format(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[警告\] thread \d line \d+ x{200} \(:0\)$)"));
    // Line order is not checked, since the threads may interleave freely.
    for (int i = 0; i < kThreads * kLines; ++i) {
        ASSERT_TRUE(format.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].constData();
    }
    EXPECT_FALSE(readFile(path).contains("before the handler"));
}

TEST(LogFileTest, UnopenableLogFileFallsBackToStandardError) {
    QTemporaryDir dir;
    // A folder where the file should be: opening it fails even for root.
    const QString path = dir.filePath(QStringLiteral("morvane_log.txt"));
    ASSERT_TRUE(QDir().mkpath(path));
    shell::setLogFilePath(path);
    QtMessageHandler previous = qInstallMessageHandler(shell::logMessageHandler);
    ::testing::internal::CaptureStderr();
    // Two messages are needed to show that the explanation is not repeated while both texts still
    // get through.
    qWarning() << "first";
    qWarning() << "second";
    const std::string err = ::testing::internal::GetCapturedStderr();
    qInstallMessageHandler(previous);
    EXPECT_NE(err.find("cannot be opened for appending"), std::string::npos) << err;
    EXPECT_NE(err.find("[警告] first (:0)"), std::string::npos);
    EXPECT_NE(err.find("[警告] second (:0)"), std::string::npos);
    // The explanation is given once.
    EXPECT_EQ(err.find("cannot be opened", err.find("cannot be opened") + 1), std::string::npos);
}

}  // namespace
