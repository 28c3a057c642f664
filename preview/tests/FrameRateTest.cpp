// The frame-rate counter: each tick takes the frames counted since the last
// one and resets the count in one exchange, so frames counted while the
// text is made are not lost; its thread belongs to an owner that can stop
// and wait for it.
#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

#include "media/session/SessionFlags.h"
#include "preview/fps/OzraFpsWorker.h"

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "frame-rate-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// The count of the text's second line ("帧率:<count>").
int countOf(const QString& text) {
    return text.section(QLatin1Char(':'), -1).toInt();
}

TEST(FrameRate, NoFrameIsLostBetweenTicks) {
    app();
    media::fpsFrameCounter.store(0);
    const std::atomic<bool> quitting{false};
    OzraFpsWorker worker(quitting);
    constexpr int kFrames = 200000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kFrames; ++i) {
            media::fpsFrameCounter.fetch_add(1);
        }
        done = true;
    });
    long long counted = 0;
    int ticks = 0;
    while (!done.load()) {
        worker.tick();
        counted += countOf(fpsOverlayText());
        ++ticks;
    }
    producer.join();
    worker.tick();
    counted += countOf(fpsOverlayText());
    EXPECT_EQ(counted, kFrames) << ticks << " ticks";
    EXPECT_EQ(media::fpsFrameCounter.load(), 0);
}

TEST(FrameRate, TheThreadBelongsToItsOwnerAndEndsWhenAsked) {
    app();
    const std::atomic<bool> quitting{false};
    QObject owner;
    QPointer<QThread> thread = startFrameRateThread(quitting, &owner);
    ASSERT_FALSE(thread.isNull());
    EXPECT_EQ(thread->parent(), &owner);
    EXPECT_EQ(owner.findChildren<QThread*>().size(), 1);
    EXPECT_EQ(thread->objectName(), QStringLiteral("fps"));
    // What an owner's shutdown does; the shell's quitting flag stays clear.
    thread->requestInterruption();
    thread->quit();
    ASSERT_TRUE(thread->wait(QDeadlineTimer(20000)));
    // The thread deletes itself once its end has reached the owner's thread.
    QDeadlineTimer bound(20000);
    while (!thread.isNull() && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(thread.isNull());
    EXPECT_TRUE(owner.findChildren<QThread*>().isEmpty());
}

}  // namespace
