// The application shell of ozracast: process entry to event loop.
//
// Start-up: the single-instance guard (a system semaphore around a 1-byte
// shared segment, names scoped to the user's configuration folder) decides
// whether this launch is the primary; a later launch hands its file paths
// to the primary's local server and exits. The primary sets up its log file
// (morvane_log.txt beside the program), the crash-dump writer (crash_dumps/),
// the deployment configuration (ozracast.conf or $OZRACAST_CONFIG), and
// builds the main window, which creates the event hub, loads morvane.ini and
// schedules the timed start-up steps.
//
// Threads: everything here runs on the GUI thread; workers reach the windows
// only through the event hub's queued connections.
#include "shell/ShellMain.h"

#include <memory>
#include <thread>

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include "platform/crash/CrashDumpWriter.h"
#include "platform/crash/TerminationSignals.h"
#include "platform/memory/FreedMemory.h"
#include "platform/net/OpenFileLimit.h"
#include "platform/secret/SecretStore.h"
#include "shell/AppConfig.h"
#include "shell/BuildConstants.h"
#include "shell/CameraBindingStarter.h"
#include "shell/LogFile.h"
#include "shell/MainWindow.h"
#include "shell/SettingsStore.h"
#include "shell/SingleInstanceClient.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/SingleInstanceNames.h"
#include "shell/SingleInstanceServer.h"
#include "ui/kit/CompositingFallback.h"
#include "ui/kit/ToolTipFilter.h"

namespace shell {
namespace {

constexpr int kAllocatorArenas = 2;

QStringList filePathsFromArguments(int argc, char** argv) {
    QStringList paths;
    for (int i = 1; i < argc; ++i) {
        QString text = QString::fromLocal8Bit(argv[i]);
        if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) &&
            text.endsWith(QLatin1Char('"'))) {
            text = text.mid(1, text.size() - 2);
        }
        if (!text.isEmpty()) {
            paths.append(text);
        }
    }
    return paths;
}

void installCrashDumps(const QString& applicationFolder) {
    const QString folder = QDir(applicationFolder).filePath(QLatin1String(kCrashDumpFolderName));
    const auto result =
        platform::CrashDumpWriter::install(QDir::toNativeSeparators(folder).toStdString());
    if (result != platform::CrashDumpWriter::InstallResult::Installed) {
        qWarning().noquote() << "[shell/crash] crash dumps are off: the handler could not be "
                                "installed for"
                             << folder;
    }
}

}  // namespace

int runOzracast(int argc, char** argv) {
    // Casts come and go with threads of their own (decoders, players); with
    // an arena per thread the allocator keeps what each cast freed, so the
    // program grows cast by cast. Two arenas and a trim after every cast
    // (CastReceiverControl) keep it flat; the decoders allocate little per
    // frame, so the shared arenas cost no measurable speed.
    platform::limitAllocatorArenas(kAllocatorArenas);
    // Every connection from the network costs a descriptor: take all the
    // system grants before any thread or listener starts.
    const platform::OpenFileLimit openFilesAtStart = platform::OpenFileLimit::current();
    const platform::OpenFileLimit openFiles = platform::OpenFileLimit::raiseSoftToHard();
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, true);
    QApplication app(argc, argv);

    const QStringList filePaths = filePathsFromArguments(argc, argv);
    const SingleInstanceNames names = SingleInstanceNames::forCurrentUser();
    SingleInstanceGuard guard(names);
    if (guard.tryBecomePrimary() != SingleInstanceGuard::Probe::Primary) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (waited.elapsed() > 29999) {
                QMessageBox box(QMessageBox::Warning, QStringLiteral("Morvane"),
                                QStringLiteral("Morvane is still running or shutting down. Please "
                                               "wait a moment and try again."),
                                QMessageBox::Ok);
                box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
                box.exec();
                return 1;
            }
            if (sendSingleInstanceRequest(names.serverName, filePaths) == LaunchHandOver::Active) {
                return 0;
            }
            QThread::msleep(100);
            if (guard.tryBecomePrimary() == SingleInstanceGuard::Probe::Primary) {
                break;
            }
        }
    }

    const QString applicationFolder = QCoreApplication::applicationDirPath();
    const QString logPath = QDir(applicationFolder).filePath(QLatin1String(kLogFileName));
    setLogFilePath(logPath);
    rotateLogFile(logPath, kLogAgeLimitHours);
    qInstallMessageHandler(logMessageHandler);
    installCrashDumps(applicationFolder);
    const int terminationFd = platform::TerminationSignals::install();
    qInfo() << "*********开始记录日志1*********";
    qInfo().noquote() << "[shell] open-file limit" << openFilesAtStart.soft << "raised to"
                      << openFiles.soft << "(hard limit" << openFiles.hard << ")";
    if (guard.removedOrphan()) {
        qInfo().noquote() << "[shell/instance] removed the single-instance segment of an "
                             "instance that ended without cleanup";
    }
    appConfig() = AppConfig::load(AppConfig::defaultPath(applicationFolder));

    ToolTipFilter::installOnApplication();
    // Without a compositing manager the translucent windows keep to their
    // visible parts.
    CompositingFallback::installOnApplication();
    qInfo().noquote() << "[shell] compositing manager"
                      << (CompositingFallback::opaqueWindows() ? "absent" : "present");

    QApplication::setApplicationName(QLatin1String(kApplicationName));
    QApplication::setApplicationDisplayName(QLatin1String(kApplicationName));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/main/morvane.ico")));

    platform::SecretStore secrets(platform::SecretStore::defaultKeyPath());
    CameraBindingStarter cameraLibrary;
    MainWindowServices services{cameraLibrary, secrets, SettingsStore::defaultFilePath(),
                                applicationFolder};

    // A picture whose format has no plugin of its own (PNG, BMP) read
    // without naming its format, as the style sheets' pictures are, first
    // asks every image plugin whether it knows the bytes, which loads all of
    // them with their libraries (TIFF, WebP, MNG, JPEG). The main window's
    // style sheets read three such pictures when it is first shown: the
    // plugins load on a thread of their own while the window is built.
    std::thread imagePlugins([] {
        QByteArray nothing;
        QBuffer empty(&nothing);
        empty.open(QIODevice::ReadOnly);
        QImageReader(&empty).canRead();
    });
    qDebug() << "BOOT: before MainWindow ctor";
    auto window = std::make_unique<MainWindow>(services);
    qDebug() << "BOOT: after MainWindow ctor";
    imagePlugins.join();

    // SIGTERM, SIGINT and SIGHUP close the program the orderly way: the first
    // one like the user's quit (stage one), a further one skips the 3000 ms
    // wait. Without this, a session end would lose the settings saved at the
    // final stage.
    std::unique_ptr<QSocketNotifier> terminationNotifier;
    if (terminationFd >= 0) {
        terminationNotifier =
            std::make_unique<QSocketNotifier>(terminationFd, QSocketNotifier::Read);
        MainWindow* target = window.get();
        QObject::connect(
            terminationNotifier.get(), &QSocketNotifier::activated, target,
            [target, terminationFd] {
                while (const int sig = platform::TerminationSignals::takePending(terminationFd)) {
                    qInfo().noquote() << "[shell/shutdown] termination signal" << sig
                                      << "received: closing the orderly way";
                    if (!target->shutdownRequested()) {
                        target->onCloseWindow();
                    } else {
                        target->beginFinalShutdown();
                    }
                }
            });
    } else {
        qWarning().noquote() << "[shell/shutdown] termination signals end the program without "
                                "saving: their handlers could not be installed";
    }

    auto server = std::make_unique<SingleInstanceServer>(*window);
    server->listen(names.serverName);

    if (!filePaths.isEmpty()) {
        qInfo().noquote() << "当前实例处理文件路径:" << filePaths;
        window->openStartupFiles(filePaths);
    }

    window->setWindowTitle(QStringLiteral("Morvane"));
    qDebug() << "启动主窗口";
    qDebug() << "启动主窗口"
             << "filePaths.isEmpty=" << filePaths.isEmpty()
             << "quitOnLastWindowClosed=" << QApplication::quitOnLastWindowClosed();

    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [] { qDebug() << "QCoreApplication::aboutToQuit"; });
    if (!filePaths.isEmpty()) {
        // The files bring up the preview window; when they cannot play, the
        // local-media opening shows the main window instead.
        qDebug() << "NOT showing main window because filePaths not empty";
    } else {
        qDebug() << "BOOT: before show000";
        window->show();
        qDebug() << "BOOT: after show000";
    }

    // Posted after the window is shown, like the start-up bench's peer does.
    QTimer::singleShot(0, [] { qDebug() << "event loop tick (singleShot 0ms)"; });
    qDebug() << "BOOT: before exec";
    const int result = app.exec();
    qDebug() << "BOOT: after exec ret=" << result;
    server.reset();
    terminationNotifier.reset();
    window.reset();
    return result;
}

}  // namespace shell
