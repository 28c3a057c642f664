/*
 * Gives account tests what they need to drive Qt code and see what it did. A global gtest
 * environment builds the application object before the first fixture, so timers, signals and
 * network replies can be delivered while waitUntil() turns the event loop. The picture and file
 * helpers report failure through their return values. The log recorder routes Qt messages through
 * its own handler into one process-wide list behind a mutex, so a test holds one recorder at a
 * time.
 */
#include "account/tests/AccountTestSupport.h"

#include <mutex>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace account::testing {
namespace {

std::mutex recordMutex;
QStringList* recorded = nullptr;  // guarded by recordMutex
QtMessageHandler previousHandler = nullptr;

void recordingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        if (recorded != nullptr) {
            recorded->append(message);
        }
    }
    // Passed on outside the lock, so writing the line out does not hold up lines() or other
    // logging threads.
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

}  // namespace

namespace {

// Objects of the fixtures (network access managers among them) need the
// application before any test's fixture is built.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { testApp(); }
};

[[maybe_unused]] const ::testing::Environment* const kApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

void testApp() {
    // QApplication keeps references to argc and argv, so all three are static and live as long as
    // the application.
    static int argc = 1;
    static char name[] = "account-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Has to come before the constructor, which picks the platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
}

bool waitUntil(const std::function<bool()>& condition, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    // The condition is tested before the deadline: one that already holds returns true without
    // handling an event, even with a bound of 0.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QImage picture(int width, int height, Qt::GlobalColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

LogRecorder::LogRecorder() {
    std::lock_guard<std::mutex> lock(recordMutex);
    recorded = new QStringList;
    previousHandler = qInstallMessageHandler(recordingHandler);
}

LogRecorder::~LogRecorder() {
    // The handler goes back first, so new messages no longer head for the list that is deleted
    // next; a late call finds null under the lock.
    qInstallMessageHandler(previousHandler);
    std::lock_guard<std::mutex> lock(recordMutex);
    delete recorded;
    recorded = nullptr;
}

QStringList LogRecorder::lines() const {
    std::lock_guard<std::mutex> lock(recordMutex);
    return recorded != nullptr ? *recorded : QStringList();
}

bool LogRecorder::contains(const QString& text) const {
    for (const QString& line : lines()) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

}  // namespace account::testing
