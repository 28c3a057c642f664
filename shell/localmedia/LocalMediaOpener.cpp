/*
 * Takes media files from the dialog, from callers handing over paths, and from the program's
 * start, and turns them into playlist entries. Each route goes through startLocalMediaBatch, which
 * probes the files on a pool thread, one batch at a time; onLocalMediaBatchLoaded then refuses the
 * batch or adds it back on this object's thread. Start-up files also pass through the startup_
 * states: Probing while the batch is read, Watching from the play request until the cast starts,
 * and None once that is over or given up.
 */
#include "shell/localmedia/LocalMediaOpener.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

namespace shell {

namespace {

QString tr8(const char* text) {
    // Looks the text up in the shared TeskarTextDef context, not in one named after this class.
    return QCoreApplication::translate("TeskarTextDef", text);
}

QStringList chooseWithDialog(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

}  // namespace

LocalMediaOpener::LocalMediaOpener(Window window, OzraIntermidate* hub, QObject* parent)
    : QObject(parent),
      window_(std::move(window)),
      hub_(hub),
      prober_(&localmedia::loadLocalMediaBatch),
      chooseFiles_(&chooseWithDialog) {
    if (hub_ != nullptr) {
        // The cast started: the preview window is up, the hand-off is over.
        connect(hub_, &OzraIntermidate::startCastSig, this, [this] {
            if (startup_ == Startup::Watching) {
                startup_ = Startup::None;
            }
        });
        // A notice while nothing is shown (the start-up file failed before
        // its first picture) needs a window to appear on.
        connect(hub_, &OzraIntermidate::popupNotificationSig, this, [this](testDialogMsgCode) {
            if (startup_ == Startup::Watching && !window_.anyWindowVisible()) {
                giveUpStartup("a notice came before the first picture");
            }
        });
    }
}

LocalMediaOpener::~LocalMediaOpener() = default;

void LocalMediaOpener::onOpenLocalFile() {
    if (!accountSignedIn().load()) {
        if (hub_ != nullptr) {
            emit hub_->popupNotificationSig(kMsgNotSignedIn);
        }
        return;
    }
    // Checked before the dialog so that the user does not choose files in vain.
    // startLocalMediaBatch checks again, since a batch can begin while the dialog is open.
    if (localMediaBatchRunning()) {
        return;
    }
    const QString folder = localmedia::localMediaDialogFolder(processSettings().lastMediaFolder);
    const QStringList paths = chooseFiles_(window_.dialogParent, tr8("选择视频文件"), folder,
                                           tr8("视频文件 (*.mp4);;所有文件 (*.*)"));
    if (!paths.isEmpty()) {
        startLocalMediaBatch(paths, true);
    }
}

void LocalMediaOpener::openMultipleFiles(const QStringList& paths) {
    if (!startLocalMediaBatch(paths, false) && !paths.isEmpty()) {
        qInfo().noquote() << "[shell/media]" << paths.size()
                          << "file(s) dropped: another batch is being probed";
    }
}

void LocalMediaOpener::openStartupFiles(const QStringList& paths) {
    if (paths.isEmpty()) {
        return;
    }
    if (startLocalMediaBatch(paths, false)) {
        startup_ = Startup::Probing;
    } else {
        giveUpStartup("the start-up files could not be probed");
    }
}

bool LocalMediaOpener::startLocalMediaBatch(const QStringList& paths, bool replace) {
    if (paths.isEmpty() || localMediaBatchRunning()) {
        return false;
    }
    // Orientation matters only when files join existing entries: a replacing batch, or one for an
    // empty playlist, has nothing to match. Both values are read here, before the work moves to a
    // pool thread, so the worker gets plain copies.
    const bool checkOrientation = !replace && !localmedia::localPlaylist().empty();
    const bool currentPortrait = localmedia::localPlaylistPortrait();
    if (window_.setOpenControlEnabled) {
        window_.setOpenControlEnabled(false);
    }
    watcher_ = new QFutureWatcher<localmedia::LocalMediaBatchResult>(this);
    // Connected before setFuture, so that a probe that ends at once cannot finish unnoticed.
    connect(watcher_, &QFutureWatcher<localmedia::LocalMediaBatchResult>::finished, this,
            [this, replace] { onLocalMediaBatchLoaded(replace); });
    watcher_->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), prober_, paths,
                                          checkOrientation, currentPortrait));
    return true;
}

void LocalMediaOpener::onLocalMediaBatchLoaded(bool replace) {
    const localmedia::LocalMediaBatchResult result = watcher_->result();
    // Deleted later because this runs inside the watcher's own finished signal. The result was
    // copied out first.
    watcher_->deleteLater();
    watcher_ = nullptr;
    if (window_.setOpenControlEnabled) {
        window_.setOpenControlEnabled(true);
    }
    // A negative code means the batch is accepted. A refused batch leaves the playlist and the
    // remembered folder as they were.
    const int refusal = localmedia::batchRefusalCode(result, !replace);
    if (refusal >= 0) {
        qInfo().noquote() << "[shell/media] batch refused, error kind" << result.errorKind << "at"
                          << result.failedPath;
        // Comes before the notice, so that the main window is already up for it to appear on.
        if (startup_ == Startup::Probing) {
            giveUpStartup("the start-up files were refused");
        }
        window_.notify(refusal);
        emit batchFinished();
        return;
    }
    const int first = localmedia::addBatchToPlaylist(result, replace);
    processSettings().lastMediaFolder =
        QFileInfo(localmedia::localPlaylist()[static_cast<std::size_t>(first)].path).absolutePath();
    qInfo().noquote() << "[shell/media]" << result.items.size() << "file(s) added, playlist of"
                      << localmedia::localPlaylist().size();
    // Only a replacing batch starts playing from here; added files leave the playing index alone.
    if (replace) {
        localmedia::playingVideoIndex.store(0);
        if (hub_ != nullptr) {
            emit hub_->startPlayTatalVideoSig();
        }
    }
    if (startup_ == Startup::Probing && startupStepDone_) {
        // The probe took longer than the start-up step: play now.
        startStartupPlayback();
    }
    emit batchFinished();
}

// The probe and the start-up step can end in either order, and the later one starts playback. If
// the probe is still running, startupStepDone_ tells onLocalMediaBatchLoaded to play; if it is
// done, playback starts here.
bool LocalMediaOpener::playStartupFiles() {
    startupStepDone_ = true;
    if (startup_ == Startup::Probing && localMediaBatchRunning()) {
        return true;  // played once the probe is done
    }
    if (localmedia::localPlaylist().empty()) {
        if (startup_ == Startup::Probing) {
            giveUpStartup("no start-up file was added");
        }
        return true;
    }
    startStartupPlayback();
    return true;
}

void LocalMediaOpener::startStartupPlayback() {
    // Checked only now, not when probing began, so a sign-in completed in the meantime counts.
    if (!accountSignedIn().load()) {
        startup_ = Startup::None;
        qInfo().noquote() << "[shell/media] start-up files need a signed-in account";
        window_.showMainWindow();
        window_.notify(kMsgNotSignedIn);
        return;
    }
    if (window_.resetCastState) {
        window_.resetCastState();
    }
    localmedia::playingVideoIndex.store(0);
    processSettings().lastMediaFolder =
        QFileInfo(localmedia::localPlaylist().front().path).absolutePath();
    // Set before the signal, because handlers on this thread run during the emission: a
    // startCastSig sent from there must find Watching in order to end the hand-off.
    startup_ = Startup::Watching;
    if (hub_ != nullptr) {
        emit hub_->startPlayTatalVideoSig();
    }
    // If the cast started or a notice gave up during the emission, startup_ is already None and
    // this check is skipped. Still Watching with no active playback means that the player did not
    // take the file.
    if (startup_ == Startup::Watching && localmedia::activeLocalPlayback.load() == nullptr) {
        giveUpStartup("the start-up file could not be played");
    }
}

void LocalMediaOpener::giveUpStartup(const char* reason) {
    // Several failures can report the same start-up; only the first one shows the main window.
    if (startup_ == Startup::None) {
        return;
    }
    startup_ = Startup::None;
    qInfo().noquote() << "[shell/media]" << reason << "- showing the main window";
    window_.showMainWindow();
}

}  // namespace shell
