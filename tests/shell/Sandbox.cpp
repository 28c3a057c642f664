/*
 * Gives each test a private world for the real program: a temporary folder with a copy of the
 * binary, its own home, registry and run folders, and an IPC namespace of its own. Files,
 * environment values and limits are set first, since launch() hands them over when a process
 * starts and later changes reach only later launches. The tests then follow the program through
 * its log file and process state. At the end the sandbox stops what it launched and removes the
 * System V objects and shared sections left behind.
 */
#include "tests/shell/Sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace shell::testing {

Sandbox::Sandbox() {
    for (const char* folder :
         {"app", "home/.config", "home/.local/share", "registry", "run", "tmp"}) {
        QDir().mkpath(root_.filePath(QLatin1String(folder)));
    }
    // XDG_RUNTIME_DIR points here, and that folder is expected to be open to its owner alone.
    QFile::setPermissions(root_.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The program keeps its log, configuration and crash dumps beside its binary, so it runs from
    // a copy to keep them inside the sandbox. QFile::copy() takes over the permissions, so the
    // copy can be executed.
    QFile::copy(QStringLiteral(OZRACAST_BINARY), root_.filePath(QStringLiteral("app/ozracast")));
    // A launched program with a stored account starts the Android Wi-Fi
    // receivers: keep them on free ports and the discovery beacon (which
    // announces on every network interface) off.
    writeConfig(
        "[Receivers]\ndiscovery=false\nandroidVideoPort=0\nandroidAudioPort=0\n"
        "discoveryHttpPort=0\n");
}

bool Sandbox::writeConfig(const QByteArray& contents) const {
    QFile config(root_.filePath(QStringLiteral("app/ozracast.conf")));
    return config.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           config.write(contents) == contents.size();
}

bool Sandbox::writeAndroidReceiverConfig(quint16 videoPort, quint16 audioPort,
                                         quint16 httpPort) const {
    return writeConfig(QStringLiteral("[Receivers]\ndiscovery=false\n"
                                      "androidVideoPort=%1\nandroidAudioPort=%2\n"
                                      "discoveryHttpPort=%3\n")
                           .arg(videoPort)
                           .arg(audioPort)
                           .arg(httpPort)
                           .toUtf8());
}

bool Sandbox::writeSignedInSettings() const {
    static const QByteArray contents =
        "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\n"
        "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
        "[CacheInfo]\nlastlanguage=0\nmicIndex=0\nspeakerVolume=100\nmicVolume=50\n"
        "noiseVolume=50\naudioSceneMode=0\n"
        "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0001\n";
    // The constructor made the configuration folder but not this one inside it, and opening a file
    // does not create folders.
    QDir().mkpath(configHome() + QStringLiteral("/Morvane"));
    QFile ini(settingsPath());
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           ini.write(contents) == contents.size();
}

QString Sandbox::buildFolder() {
    return QFileInfo(QStringLiteral(OZRACAST_BINARY)).absolutePath();
}

bool Sandbox::copyCompanion(const QString& fileName) const {
    // Resolves names that lead out of the app folder: "../bin32/regsvr32" ends up in bin32 beside
    // app, still within the sandbox.
    const QString target = QDir::cleanPath(QDir(appFolder()).filePath(fileName));
    // QFile::copy() does not overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(QDir(buildFolder()).filePath(fileName), target);
}

bool Sandbox::copyCameraLibraries() const {
    if (!copyCompanion(QStringLiteral("libMorvane.so"))) {
        return false;
    }
    // These are copied only if the build made them; the library above is required.
    for (const char* optional : {"regsvr32", "../bin32/libMorvane.so", "../bin32/regsvr32"}) {
        const QString name = QLatin1String(optional);
        if (QFile::exists(QDir(buildFolder()).filePath(name)) && !copyCompanion(name)) {
            return false;
        }
    }
    return true;
}

bool Sandbox::copyInstalledCompanions() const {
    const QStringList companions =
        QStringLiteral(OZRA_PROGRAM_COMPANIONS).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QDir built(buildFolder());
    for (const QString& name : companions) {
        const QFileInfo source(built.filePath(name));
        if (!source.exists()) {
            continue;  // left out of this build, and so out of its install
        }
        if (!source.isDir()) {
            if (!copyCompanion(name)) {
                return false;
            }
            continue;
        }
        // Takes the files directly in the folder; folders nested inside it are not followed.
        const QStringList files = QDir(source.filePath()).entryList(QDir::Files);
        for (const QString& file : files) {
            if (!copyCompanion(name + QLatin1Char('/') + file)) {
                return false;
            }
        }
    }
    return true;
}

void Sandbox::setEnvironmentValue(const QString& name, const QString& value) {
    // A name is kept in one of the two lists at most, so the last call for it decides whether it
    // is set or removed.
    extra_.insert(name, value);
    removed_.removeAll(name);
}

void Sandbox::removeEnvironmentValue(const QString& name) {
    extra_.remove(name);
    if (!removed_.contains(name)) {
        removed_.append(name);
    }
}

void Sandbox::setOpenFileLimit(quint64 soft, quint64 hard) {
    // A soft limit of 0 means that launches keep the limits of the test process, whatever the hard
    // value is.
    openFileSoft_ = soft;
    openFileHard_ = hard;
}

Sandbox::~Sandbox() {
    // The programs must be gone before their IPC objects are removed, and both steps need the key
    // files that are still in the temporary folder.
    killAll();
    removeIpcLeftovers();
}

QString Sandbox::appFolder() const {
    return root_.filePath(QStringLiteral("app"));
}
QString Sandbox::configHome() const {
    return root_.filePath(QStringLiteral("home/.config"));
}
QString Sandbox::tmpFolder() const {
    return root_.filePath(QStringLiteral("tmp"));
}
QString Sandbox::logPath() const {
    return appFolder() + QStringLiteral("/morvane_log.txt");
}
QString Sandbox::settingsPath() const {
    return configHome() + QStringLiteral("/Morvane/morvane.ini");
}

QProcessEnvironment Sandbox::environment() const {
    // Builds on the test's own environment. The sandbox's values replace inherited ones, then
    // extra_ can override those, and removed_ has the last word.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_DATA_HOME"),
               root_.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("TMPDIR"), tmpFolder());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    // A configuration named in the shell that runs the tests must not reach the program.
    env.remove(QStringLiteral("OZRACAST_CONFIG"));
    env.insert(QStringLiteral("OZRA_REGISTRY_DIR"), root_.filePath(QStringLiteral("registry")));
    // Unique per sandbox: the temporary folder's own unique name.
    env.insert(QStringLiteral("OZRA_IPC_NAMESPACE"),
               QStringLiteral("sbx-") + QFileInfo(root_.path()).fileName());
    for (const QString& name : extra_.keys()) {
        env.insert(name, extra_.value(name));
    }
    for (const QString& name : removed_) {
        env.remove(name);
    }
    return env;
}

void Sandbox::applyToThisProcess() const {
    const QProcessEnvironment env = environment();
    // Sets these names alone; other values given through setEnvironmentValue() reach launched
    // programs but not this process.
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR",
          "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "OZRA_REGISTRY_DIR", "OZRA_IPC_NAMESPACE"}) {
        qputenv(name, env.value(QLatin1String(name)).toLocal8Bit());
    }
}

void Sandbox::prepareLaunch(QProcess& process) const {
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(root_.path());
    // The values are copied and the path is built here, before the fork: the modifier runs in the
    // child between fork and exec, where little more than plain system calls is allowed. A
    // namespace called "a" gives "/var/run/netns/a".
    const quint64 soft = openFileSoft_;
    const rlimit limit{static_cast<rlim_t>(openFileSoft_), static_cast<rlim_t>(openFileHard_)};
    const QByteArray ns =
        networkNamespace_.isEmpty()
            ? QByteArray()
            : QStringLiteral("/var/run/netns/%1").arg(networkNamespace_).toLocal8Bit();
    if (soft == 0 && ns.isEmpty()) {
        return;
    }
    process.setChildProcessModifier([soft, limit, ns] {
        if (soft != 0) {
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (!ns.isEmpty()) {
            // A program that cannot enter the namespace must not run outside it.
            const int fd = ::open(ns.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
                ::_exit(127);
            }
            ::close(fd);
        }
    });
}

QProcess* Sandbox::launch(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    prepareLaunch(*process);
    process->setProgram(appFolder() + QStringLiteral("/ozracast"));
    process->setArguments(arguments);
    process->start();
    process->waitForStarted(10000);
    // The sandbox owns the process, and the returned pointer holds until the sandbox is destroyed.
    // Adding more launches moves the unique_ptr objects, not the processes they point to.
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

QString Sandbox::log() const {
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool Sandbox::waitForLog(const QString& text, int count, int boundMs) const {
    QDeadlineTimer deadline(boundMs);
    // Reads the whole file again each round and counts from its start, so a caller waiting for a
    // repeated line must include the earlier ones. The text is checked before the deadline, so a
    // bound of 0 still gives one look.
    while (log().count(text) < count) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool Sandbox::waitForExit(QProcess* process, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (process->state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Keeps objects in the test process working while it waits, such as a server that the
        // launched program is talking to.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process->waitForFinished(20);
    }
    return true;
}

void Sandbox::killAll() {
    // Two termination signals: the program closes the orderly way without
    // its 3000 ms wait, and removes its single-instance objects itself. The
    // pause lets the first be delivered, so the two do not merge into one.
    for (int round = 0; round < 2; ++round) {
        for (auto& process : processes_) {
            // A process that is not running has the id 0, and kill() with 0 would signal the
            // test's whole process group.
            if (process->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
            }
        }
        QThread::msleep(100);
    }
    for (auto& process : processes_) {
        // All were signalled above and close side by side, so one slow program does not delay the
        // start of the others' shutdown. Force is used after 10 s.
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

bool Sandbox::ipcObjectsGone() const {
    const QStringList keyFiles =
        QDir(tmpFolder()).entryList({QStringLiteral("qipc_*")}, QDir::Files);
    for (const QString& name : keyFiles) {
        const QByteArray path = QDir(tmpFolder()).filePath(name).toLocal8Bit();
        // ftok() works from the file itself, so an object can be found only while its key file
        // exists. A file that vanished since the listing gives -1 and is skipped.
        const key_t key = ::ftok(path.constData(), 'Q');
        if (key == -1) {
            continue;
        }
        // Size and flags of 0 look up an existing object and create none, so -1 means that it is
        // gone.
        const int id = name.startsWith(QLatin1String("qipc_sharedmemory_")) ? ::shmget(key, 0, 0)
                                                                            : ::semget(key, 0, 0);
        if (id != -1) {
            return false;
        }
    }
    return true;
}

void Sandbox::removeIpcLeftovers() const {
    // Qt keys its System V objects by ftok() of these files with project 'Q'.
    const QStringList keyFiles =
        QDir(tmpFolder()).entryList({QStringLiteral("qipc_*")}, QDir::Files);
    for (const QString& name : keyFiles) {
        const QByteArray path = QDir(tmpFolder()).filePath(name).toLocal8Bit();
        const key_t key = ::ftok(path.constData(), 'Q');
        if (key == -1) {
            continue;
        }
        if (name.startsWith(QLatin1String("qipc_sharedmemory_"))) {
            const int id = ::shmget(key, 0, 0);
            if (id != -1) {
                ::shmctl(id, IPC_RMID, nullptr);
            }
        } else {
            // What is not shared memory is a semaphore set, which needs its own calls.
            const int id = ::semget(key, 0, 0);
            if (id != -1) {
                ::semctl(id, 0, IPC_RMID);
            }
        }
    }
    // The named sections of the sandbox's namespace and their lock files: a
    // program ended by force (or a capture client) leaves them, as no last
    // user removed them.
    QDir shm(QStringLiteral("/dev/shm"));
    for (const QString& name : sharedMemoryLeftovers()) {
        shm.remove(name);
    }
}

QStringList Sandbox::sharedMemoryLeftovers() const {
    // Taken from environment() so that a namespace set through setEnvironmentValue() is respected.
    // The dot after the name keeps "sbx-ab" from matching the files of "sbx-abc". The second
    // pattern begins with a dot, which is why hidden files are listed.
    const QString space = environment().value(QStringLiteral("OZRA_IPC_NAMESPACE"));
    return QDir(QStringLiteral("/dev/shm"))
        .entryList(
            {space + QStringLiteral(".*"), QStringLiteral(".ozra-") + space + QStringLiteral(".*")},
            QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace shell::testing
