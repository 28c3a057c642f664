/*
 * Checks the downloaded installer and the launcher on disk, starts the launcher as a detached
 * process and blocks until it sets a named event or counts as failed. run() is one straight
 * sequence in which each stage returns early with its own outcome, so a process exists only after
 * the files, the signature and the event have passed. The path helpers feed both the checks and
 * the launcher's arguments. run() changes no member: the process handle and the event name leave
 * it in the Result.
 */
#include "account/LauncherHandOver.h"

#include <chrono>
#include <string>
#include <vector>

#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "account/UpdateWorker.h"
#include "platform/signature/VerifiedFile.h"
#include "platform/sync/NamedEvent.h"

namespace account {
namespace {

using namespace std::chrono_literals;

// The wait is cut into slices so that the loop in run() can look for an ended launcher in between:
// one that dies at once is noticed after about 100 ms, not after the whole ready wait.
constexpr auto kWaitSlice = 100ms;

bool isNonEmptyFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() >= 1;
}

void fail(const QString& line) {
    qCritical().noquote() << line;
}

}  // namespace

LauncherHandOver::LauncherHandOver(QString applicationFolder, QString programPath,
                                   std::optional<platform::SigningPublicKey> signingKey)
    : applicationFolder_(std::move(applicationFolder)),
      programPath_(std::move(programPath)),
      signingKey_(signingKey) {
}

QString LauncherHandOver::installerPath() const {
    return QDir::toNativeSeparators(
        QDir(applicationFolder_).filePath(QLatin1String(UpdateWorker::kInstallerFileName)));
}

QString LauncherHandOver::launcherPath() const {
    return QDir::toNativeSeparators(
        QDir(applicationFolder_).filePath(QLatin1String(kLauncherFileName)));
}

QString LauncherHandOver::responderHostPath() const {
    return QDir::toNativeSeparators(
        QDir(applicationFolder_).filePath(QLatin1String(kResponderHostFileName)));
}

LauncherHandOver::Result LauncherHandOver::run(std::uint32_t responderHostPid) const {
    Result result;
    const QString installer = installerPath();
    const QString launcher = launcherPath();
    if (!isNonEmptyFile(installer) || !isNonEmptyFile(launcher)) {
        fail(QStringLiteral("更新文件或引导器不存在，保留当前版本继续运行"));
        result.outcome = Outcome::FilesMissing;
        return result;
    }
    {
        // The probe has its own block so that its handle is closed before the signature check
        // reads the same path.
        QFile probe(installer);
        if (!probe.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("更新安装包仍被下载线程占用，取消本次交接"));
            result.outcome = Outcome::InstallerBusy;
            return result;
        }
    }
    // The outcome depends only on whether a file came back; the error merely names the reason in
    // the log line.
    const platform::VerifiedFile::Result verified =
        platform::VerifiedFile::load(installer.toStdString(), signingKey_);
    if (!verified.file) {
        fail(QStringLiteral("更新安装包签名校验失败，保留当前版本继续运行，原因=%1")
                 .arg(QLatin1String(platform::VerifiedFile::errorName(verified.error))));
        result.outcome = Outcome::NotVerified;
        return result;
    }

    const qint64 mainPid = getpid();
    const auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    // Process id and steady-clock milliseconds keep the names of two programs, or of two attempts
    // of one, apart: id 4321 at tick 987654 ends in "_4321_987654".
    result.readyEventName =
        QStringLiteral("Local\\MorvaneUpdateLauncherReady_%1_%2").arg(mainPid).arg(tick);
    platform::NamedEvent::OpenResult created =
        platform::NamedEvent::createOrOpen(result.readyEventName.toStdString(), true, false);
    // An event of that name left over by someone else could already be set.
    if (!created.event || !created.created) {
        // An event that opened but was not newly created is logged as 183; otherwise the call's
        // own error is shown.
        fail(QStringLiteral("创建更新启动器握手事件失败，错误=%1")
                 .arg(created.event ? 183u : created.error));
        result.outcome = Outcome::EventNotCreated;
        return result;
    }

    platform::SpawnOptions options;
    options.program = launcher.toStdString();
    // The values after the first carry no names, so the launcher can tell them apart only by
    // position; a change of order here needs the same change there.
    options.arguments = {"--protocol=2",
                         std::to_string(mainPid),
                         std::to_string(responderHostPid),
                         result.readyEventName.toStdString(),
                         installer.toStdString(),
                         programPath_.toStdString(),
                         responderHostPath().toStdString()};
    options.workingDirectory = QDir::toNativeSeparators(applicationFolder_).toStdString();
    options.detached = true;
    options.dieWithParent = false;
    result.launcher = platform::Process::spawn(options);
    // From here on result.launcher may be a live process, so a later failure has to end it before
    // returning.
    if (!result.launcher.valid() || result.launcher.pid() <= 0) {
        fail(QStringLiteral("更新启动器创建失败，保留当前版本继续运行"));
        result.outcome = Outcome::LauncherNotStarted;
        return result;
    }

    // Waits for the event; a launcher that has ended cannot set it any more.
    QString waitResult = QStringLiteral("258 (timeout)");
    // The deadline is fixed once, on the steady clock, so neither the number of slices nor a
    // change of the system time alters the total wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(readyWaitMs_);
    bool ready = false;
    while (!ready) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            break;
        }
        // With 250 ms left this waits 100 ms, with 40 ms left only 40, so the last slice is not
        // asked to run past the deadline.
        const platform::WaitResult wait =
            created.event->wait(static_cast<int>(std::min(left, kWaitSlice).count()));
        if (wait == platform::WaitResult::Signaled) {
            ready = true;
        } else if (wait == platform::WaitResult::Failed) {
            waitResult = QStringLiteral("4294967295 (wait failed)");
            break;
        } else if (result.launcher.hasExited()) {
            // The launcher may have set the event and ended just after the slice timed out, so the
            // event is looked at once more before the exit counts as a failure.
            ready = created.event->isSet();
            if (!ready) {
                waitResult = QStringLiteral("launcher exited with %1")
                                 .arg(result.launcher.exitCode().value_or(-1));
            }
            break;
        }
    }
    created.event.reset();
    if (!ready) {
        fail(QStringLiteral("更新启动器未完成就绪握手，waitResult=%1").arg(waitResult));
        // A launcher that is merely slow must not carry on with the update once the caller has
        // been told to keep running.
        terminateLauncherProcess(result.launcher);
        result.outcome = Outcome::NotConfirmed;
        return result;
    }
    qInfo().noquote() << QStringLiteral("更新启动器就绪，launcherPid=%1 mainPid=%2 mdnsPid=%3")
                             .arg(result.launcher.pid())
                             .arg(mainPid)
                             .arg(responderHostPid);
    result.outcome = Outcome::Confirmed;
    return result;
}

void LauncherHandOver::terminateLauncherProcess(platform::Process& launcher) {
    // An invalid handle is left alone, and one whose process has ended, as after the exit branch
    // in run(), is not terminated again.
    if (!launcher.valid()) {
        return;
    }
    if (!launcher.hasExited()) {
        launcher.terminate();
        launcher.wait(std::chrono::milliseconds(kTerminateWaitMs));
    }
}

}  // namespace account
