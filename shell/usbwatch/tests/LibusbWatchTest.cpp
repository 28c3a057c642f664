// The device watching on the system's USB stack (libusb) rather than the
// simulated bus: umockdev presents two fake devices to libusb's own
// enumeration (data/phone-and-keyboard.umockdev, written by hand: a phone of
// a listed vendor, 04E8:6860, with one vendor interface and two bulk
// endpoints, and a keyboard of a listed vendor, 18D1:5001, with one HID
// interface, and an iPhone, 05AC:12A8, with its PTP and usbmux interfaces),
// and the probe prints what the watching makes of them: also whether
// usbmuxd holds the iPhone, without and with a process of that name (a
// renamed copy of sleep) in the system's process list.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString runProbe() {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral("umockdev-run"),
                {QStringLiteral("-d"), QStringLiteral(OZRA_UMOCKDEV_DEVICES), QStringLiteral("--"),
                 QStringLiteral(OZRA_LIBUSB_PROBE)});
    EXPECT_TRUE(probe.waitForFinished(60000));
    const QString output = QString::fromUtf8(probe.readAll());
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    return output;
}

TEST(LibusbWatchTest, LibusbEnumerationFeedsTheChecks) {
    if (QStandardPaths::findExecutable(QStringLiteral("umockdev-run")).isEmpty()) {
        GTEST_FAIL() << "umockdev-run is not installed";
    }
    QString output = runProbe();
    EXPECT_TRUE(output.contains(QStringLiteral("04E8:6860 candidate=1 driver=1")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("18D1:5001 candidate=0"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("05AC:12A8 candidate=1 driver=1 held=0")))
        << output.toStdString();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString daemon = folder.filePath(QStringLiteral("usbmuxd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), daemon));
    QProcess running;
    running.start(daemon, {QStringLiteral("120")});
    ASSERT_TRUE(running.waitForStarted(10000));
    output = runProbe();
    running.kill();
    running.waitForFinished(5000);
    EXPECT_TRUE(output.contains(QStringLiteral("05AC:12A8 candidate=1 driver=1 held=1")))
        << output.toStdString();
}

}  // namespace
