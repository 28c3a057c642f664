// The main window's network rows in a network namespace this test makes: a
// default route through a veth pair in 10.23.0.0/24 or 172.16.5.0/24 and a
// second, route-less interface in 192.168.77.0/24. The address shown is the
// default route's, and finding the Wi-Fi name starts no program (the probe
// runs under strace: its only execve is its own). Any user can run it: one
// that is not root makes the namespace inside a user namespace.
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    QByteArray output;
    QByteArray trace;
    int exitCode = -1;
};

ProbeRun probeInNamespace(const QString& routeAddress, const QString& gateway) {
    QTemporaryDir dir;
    const QString traceFile = dir.filePath(QStringLiteral("trace"));
    const QString script =
        QStringLiteral(
            "set -e; ip link set lo up; "
            "ip link add v0 type veth peer name v1; ip link set v1 up; "
            "ip addr add %1/24 dev v0; ip link set v0 up; "
            "ip link add d0 type veth peer name d1; ip link set d1 up; "
            "ip addr add 192.168.77.2/24 dev d0; ip link set d0 up; "
            "ip route add default via %2 dev v0; "
            "exec strace -f -qq -e trace=execve -o '%3' '%4'")
            .arg(routeAddress, gateway, traceFile, QStringLiteral(OZRA_NETWORK_IDENTITY_PROBE));
    // Root makes the namespace itself; another user through a user
    // namespace of its own, in which it may set up the network.
    QStringList arguments = {QStringLiteral("--net"), QStringLiteral("sh"), QStringLiteral("-c"),
                             script};
    if (::geteuid() != 0) {
        arguments.prepend(QStringLiteral("--map-root-user"));
        arguments.prepend(QStringLiteral("--user"));
    }
    QProcess process;
    process.start(QStringLiteral("unshare"), arguments);
    ProbeRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput() + process.readAllStandardError();
    QFile trace(traceFile);
    if (trace.open(QIODevice::ReadOnly)) {
        run.trace = trace.readAll();
    }
    return run;
}

TEST(NetworkIdentityTest, ShowsTheDefaultRoutesPrivateAddressAndStartsNoProgram) {
    const struct {
        const char* address;
        const char* gateway;
    } cases[] = {{"10.23.0.2", "10.23.0.1"}, {"172.16.5.2", "172.16.5.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const ProbeRun run =
            probeInNamespace(QString::fromLatin1(c.address), QString::fromLatin1(c.gateway));
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        // Both rows: the interface kind no longer decides.
        EXPECT_TRUE(run.output.contains("wired=" + QByteArray(c.address) + "\n"))
            << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("wireless=" + QByteArray(c.address) + "\n"))
            << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("wifi=\n")) << run.output.toStdString();
        EXPECT_EQ(run.trace.count("execve("), 1) << run.trace.toStdString();
        EXPECT_FALSE(run.trace.contains("execve(\"\"")) << run.trace.toStdString();
    }
}

}  // namespace
