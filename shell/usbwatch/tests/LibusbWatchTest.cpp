// The device watching on the system's USB stack (libusb) rather than the
// simulated bus: umockdev presents two fake devices to libusb's own
// enumeration (data/phone-and-keyboard.umockdev, written by hand: a phone of
// a listed vendor, 04E8:6860, with one vendor interface and two bulk
// endpoints, and a keyboard of a listed vendor, 18D1:5001, with one HID
// interface), and the probe prints what the watching makes of them.

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(LibusbWatchTest, LibusbEnumerationFeedsTheChecks) {
    if (QStandardPaths::findExecutable(QStringLiteral("umockdev-run")).isEmpty()) {
        GTEST_FAIL() << "umockdev-run is not installed";
    }
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral("umockdev-run"),
                {QStringLiteral("-d"), QStringLiteral(OZRA_UMOCKDEV_DEVICES), QStringLiteral("--"),
                 QStringLiteral(OZRA_LIBUSB_PROBE)});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString output = QString::fromUtf8(probe.readAll());
    ASSERT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("04E8:6860 candidate=1 driver=1")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("18D1:5001 candidate=0"))) << output.toStdString();
}

}  // namespace
