/*
 * Checks the hub object through which the program's signals pass: its declared signals against a
 * stored table, delivery from a worker thread to the GUI thread, and the process-wide pointer to
 * it. The table test reads Qt's static meta-object and needs no hub instance. The other two
 * register their own hub with setOzraHub() and leave the pointer null at the end.
 */
#include <atomic>

#include <QFile>
#include <QMetaMethod>
#include <QThread>
#include <gtest/gtest.h>

#include "shell/hub/OzraIntermidate.h"
#include "shell/tests/TestApp.h"

namespace {

using shell::testing::testApp;
using shell::testing::waitUntil;

// Blank lines and lines starting with '#' are skipped. A file that does not open records a failure
// and yields no lines, which then stops the caller at its size check.
QStringList goldenSignals() {
    QFile file(QStringLiteral(OZRA_SHELL_TEST_DATA "/hub-signals.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#')) {
            lines.append(QString::fromUtf8(line));
        }
    }
    return lines;
}

TEST(OzraIntermidateTest, HasTheNinetyEightSignalsInTableOrder) {
    const QStringList golden = goldenSignals();
    ASSERT_EQ(golden.size(), 98);
    const QMetaObject& meta = OzraIntermidate::staticMetaObject;
    QStringList actual;
    // Starting at methodOffset() leaves out what QObject itself declares, such as destroyed(). The
    // lists are compared in order, so moving a signal fails the test just as renaming one does.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        EXPECT_EQ(method.methodType(), QMetaMethod::Signal)
            << method.methodSignature().constData() << " is not a signal";
        actual.append(QString::fromLatin1(method.typeName()) + QLatin1Char(' ') +
                      QString::fromLatin1(method.methodSignature()));
    }
    EXPECT_EQ(actual, golden);
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
}

// A worker thread's emission reaches a GUI-thread handler queued, with the
// enum argument copied, and the handler runs on the GUI thread.
TEST(OzraIntermidateTest, WorkerEmissionArrivesQueuedOnGuiThread) {
    testApp();
    OzraIntermidate hub;
    setOzraHub(&hub);
    QObject receiver;
    // -1 stands for "not called yet". Atomic, because a direct call would store from the worker
    // thread.
    std::atomic<int> received{-1};
    QThread* handlerThread = nullptr;
    QObject::connect(&hub, &OzraIntermidate::popupNotificationSig, &receiver,
                     [&](testDialogMsgCode code) {
                         handlerThread = QThread::currentThread();
                         received = code;
                     });
    QThread* worker = QThread::create([] {
        if (OzraIntermidate* h = ozraHub()) {
            emit h->popupNotificationSig(kMsgNoAudioOutput);
        }
    });
    worker->start();
    // The GUI thread runs no events while it waits, so a handler that ran by
    // now would have run on the worker thread.
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_EQ(received.load(), -1);
    ASSERT_TRUE(waitUntil([&] { return received.load() != -1; }));
    EXPECT_EQ(received.load(), kMsgNoAudioOutput);
    EXPECT_EQ(handlerThread, QThread::currentThread());
    delete worker;
    // The hub lives on this test's stack, so the pointer is withdrawn before the hub goes.
    setOzraHub(nullptr);
}

TEST(OzraIntermidateTest, DeletedHubClearsTheProcessWidePointer) {
    auto* hub = new OzraIntermidate();
    setOzraHub(hub);
    EXPECT_EQ(ozraHub(), hub);
    delete hub;
    EXPECT_EQ(ozraHub(), nullptr);
}

}  // namespace
