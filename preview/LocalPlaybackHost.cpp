/*
 * Plays the entries of the local playlist one at a time, moves on when an entry ends or fails, and
 * stops when the whole list has failed. Requests come in as hub signals or direct calls and meet
 * in switchTo, which either starts an entry directly or first stops the running player and lets
 * onPlayAfterTermination start the next. The player shares its state through process-wide atomics:
 * the active playback, the playing index and the flags for closing, cast stop and cast start.
 * playerSwitching_ keeps a second change from starting inside the first, and failedInARow_ bounds
 * the search for a playable entry.
 */
#include "preview/LocalPlaybackHost.h"

#include <QCoreApplication>
#include <QDebug>

#include "localmedia/player/LocalPlaybackPause.h"
#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/player/VideoFileManager.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"

namespace {

void notify(testDialogMsgCode code) {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->popupNotificationSig(code);
    }
}

int entryCount() {
    return static_cast<int>(localmedia::localPlaylist().size());
}

}  // namespace

LocalPlaybackHost::LocalPlaybackHost(media::OzraScreenCastWidget* castView, QObject* parent)
    : QObject(parent), castView_(castView) {
    // The connections are made only here, so the hub has to exist before this object does.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::autoPlayNextSig, this, [this] { onEntryEnded(false); });
        connect(hub, &OzraIntermidate::autoPlaySelfSig, this, [this] { onEntryEnded(true); });
        connect(hub, &OzraIntermidate::doubleclickToPlaySig, this,
                &LocalPlaybackHost::onDoubleClickToPlay);
        connect(hub, &OzraIntermidate::playVideoAfterTermination, this,
                &LocalPlaybackHost::onPlayAfterTermination);
        connect(hub, &OzraIntermidate::pauseLocalFileSig, this,
                &LocalPlaybackHost::onPauseBtnClicked);
        connect(hub, &OzraIntermidate::deleNowVideoSig, this,
                &LocalPlaybackHost::onShowDelNowVideoWarn);
    }
}

LocalPlaybackHost::~LocalPlaybackHost() {
    closePlayback();
}

// Deletion is deferred because this can run inside a call of the player itself: stopPlayback
// reaches it through onPlayAfterTermination.
void LocalPlaybackHost::dropLocalPlayer() {
    if (player_) {
        player_->deleteLater();
    }
    player_ = nullptr;
}

void LocalPlaybackHost::releaseStoppedPlayer(localmedia::VideoFileManager* player, int stopResult) {
    if (player == nullptr) {
        return;
    }
    // A deferred stop is still under way, so the player moves to the application object; as a
    // child of this host it would be destroyed along with it.
    if (stopResult == localmedia::VideoFileManager::kStopDeferred) {
        player->setParent(QCoreApplication::instance());
    } else {
        player->deleteLater();
    }
}

bool LocalPlaybackHost::startLocalPlayback(int index) {
    return tryStart(index) == Start::Playing;
}

// Refused means nothing was tried and nobody was told. Failed means the entry was opened without
// success, the user was notified and the player dropped, so the caller may try another one.
LocalPlaybackHost::Start LocalPlaybackHost::tryStart(int index) {
    if (localmedia::localPlaybackClosing.load() || index < 0 || index >= entryCount() ||
        localmedia::activeLocalPlayback.load() != nullptr) {
        return Start::Refused;
    }
    dropLocalPlayer();
    // One session serves all entries played in a row; it is opened on the first start and ended in
    // closePlayback.
    if (pcmSession_ == 0) {
        pcmSession_ = media::SourcePcmHub::instance().beginSession();
    }
    player_ = new localmedia::VideoFileManager(castView_, this);
    connect(player_, &localmedia::VideoFileManager::playbackFailed, this,
            &LocalPlaybackHost::onLocalPlaybackFailed);
    // Held in a variable because startPlayback gets a bare pointer into it.
    const QByteArray path =
        localmedia::localPlaylist()[static_cast<std::size_t>(index)].path.toUtf8();
    const int result = player_->startPlayback(path.constData(), pcmSession_);
    if (result == localmedia::VideoFileManager::kPlaying &&
        localmedia::activeLocalPlayback.load() != nullptr) {
        // Stored only after a successful start, so a failed entry leaves the index of the last one
        // that played.
        localmedia::playingVideoIndex.store(index);
        qInfo().noquote() << "[preview/local] playing entry" << index << "of" << entryCount();
        emit playbackStarted();
        return Start::Playing;
    }
    qWarning().noquote() << "[preview/local] entry" << index << "cannot be played, result"
                         << result;
    notify(result == localmedia::VideoFileManager::kNoVideo        ? kMsgNotAVideo
           : result == localmedia::VideoFileManager::kNoStreamInfo ? kMsgNoAudioVideoStream
                                                                   : kMsgVideoInfoUnreadable);
    dropLocalPlayer();
    emit playbackIdle();
    return Start::Failed;
}

// Tries entries in order, wrapping at the end, until one plays. With three broken entries and a
// start at 2 it tries 2, 0 and 1; the third failure brings the count to 3 and ends the loop. A
// refusal ends it at once, since another index would not help.
bool LocalPlaybackHost::startGoingOn(int index) {
    for (;;) {
        const Start started = tryStart(index);
        if (started != Start::Failed) {
            return started == Start::Playing;
        }
        if (!countFailedEntry()) {
            return false;
        }
        index = index + 1 >= entryCount() ? 0 : index + 1;
    }
}

// Counts failures across startGoingOn and goOnAfterFailure together. It returns false, and starts
// again from zero, once there were as many in a row as the list has entries; a list of one stops
// at its first failure.
bool LocalPlaybackHost::countFailedEntry() {
    ++failedInARow_;
    if (failedInARow_ < entryCount()) {
        return true;
    }
    qWarning().noquote() << "[preview/local] all" << entryCount()
                         << "entries failed one after the other; the playlist stops";
    failedInARow_ = 0;
    return false;
}

// With three entries, 0 leads to 1 and 2 wraps to 0. An index of -1, or one past the end of a list
// that has shrunk, also gives 0.
int LocalPlaybackHost::nextIndex() const {
    const int n = entryCount();
    const int p = localmedia::playingVideoIndex.load();
    return p < 0 || p >= n - 1 ? 0 : p + 1;
}

void LocalPlaybackHost::switchToVideo(int index) {
    switchTo(index, false);
}

// True means the request was accepted, not that something plays: the stop may still be running, or
// the entries tried may all have failed. False means nothing was changed.
bool LocalPlaybackHost::switchTo(int index, bool keepCastStart) {
    if (localmedia::localPlaybackClosing.load() || playerSwitching_ ||
        receivers::castStopRequested.load() || index < 0 || index >= entryCount()) {
        return false;
    }
    // Changing entries never restarts the cast (unless the cast has not
    // started yet: an entry that failed before its first picture).
    if (!keepCastStart) {
        localmedia::localPlaybackStartsCast.store(false);
    }
    localmedia::LocalPlaybackState* playback = localmedia::activeLocalPlayback.load();
    if (player_ && playback != nullptr) {
        // Set before the stop, because onPlayAfterTermination does nothing without it and may be
        // called before stopPlayback returns.
        playerSwitching_ = true;
        playback->abortRequested.store(true);
        // A completed stop calls onPlayAfterTermination from inside.
        player_->stopPlayback(index, true, false);
        // With neither playback nor player left there is nothing more to wait for, so the flag is
        // cleared, or later switches would be refused. Otherwise it stays set until
        // onPlayAfterTermination runs.
        if (localmedia::activeLocalPlayback.load() == nullptr && !player_) {
            playerSwitching_ = false;
        }
        return true;
    }
    dropLocalPlayer();
    if (startGoingOn(index)) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->setPlayingVideosig();
        }
    }
    return true;
}

void LocalPlaybackHost::onPlayAfterTermination(int index) {
    if (!playerSwitching_) {
        return;
    }
    dropLocalPlayer();
    // Checked again because closing, a cast stop or a change of the playlist may have come in
    // while the old player was stopping.
    if (!localmedia::localPlaybackClosing.load() && !receivers::castStopRequested.load() &&
        index >= 0 && index < entryCount()) {
        // Runs with playerSwitching_ still set, so a failure report or another switch request
        // during the start is ignored.
        startGoingOn(index);
    }
    playerSwitching_ = false;
}

void LocalPlaybackHost::onNextVideoClicked() {
    if (entryCount() == 0) {
        return;
    }
    failedInARow_ = 0;
    switchToVideo(nextIndex());
}

void LocalPlaybackHost::onPreVideoClicked() {
    const int n = entryCount();
    if (n == 0) {
        return;
    }
    failedInARow_ = 0;
    const int p = localmedia::playingVideoIndex.load();
    // With four entries, 2 leads to 1, while 0, -1 and an index past the end all lead to 3.
    switchToVideo(p <= 0 || p >= n ? n - 1 : p - 1);
}

void LocalPlaybackHost::onSelfVideoClicked() {
    const int n = entryCount();
    if (n == 0) {
        return;
    }
    failedInARow_ = 0;
    const int p = localmedia::playingVideoIndex.load();
    // Falls back to the first entry when nothing has played yet or the index no longer fits the
    // list.
    switchToVideo(p >= 0 && p < n ? p : 0);
}

void LocalPlaybackHost::onDoubleClickToPlay(int index) {
    failedInARow_ = 0;
    switchToVideo(index);
}

void LocalPlaybackHost::onEntryEnded(bool playSame) {
    const int n = entryCount();
    if (n == 0) {
        return;
    }
    const localmedia::LocalPlaybackState* playback = localmedia::activeLocalPlayback.load();
    // Such an entry goes the way of a failure and is counted, otherwise a list of files without a
    // picture would go round forever.
    if (playback != nullptr && !playback->firstPictureShown.load() && player_ &&
        !localmedia::localPlaybackClosing.load() && !playerSwitching_) {
        // Not one picture to the end: the entry could not be played.
        qWarning().noquote() << "[preview/local] entry" << localmedia::playingVideoIndex.load()
                             << "ended without a picture";
        emit playbackIdle();
        notify(kMsgVideoInfoUnreadable);
        // No picture was shown, so the pending cast start is kept for the next entry.
        goOnAfterFailure(false);
        return;
    }
    failedInARow_ = 0;
    const int p = localmedia::playingVideoIndex.load();
    switchToVideo(!playSame ? nextIndex() : p >= 0 && p < n ? p : 0);
}

void LocalPlaybackHost::onPlayTotalVideo() {
    if (entryCount() == 0 || playerSwitching_) {
        return;
    }
    // Idle needs both to be gone: a player without active playback, or the reverse, is a stop or
    // start still in progress.
    const bool idle = localmedia::activeLocalPlayback.load() == nullptr && !player_;
    if (idle) {
        // closePlayback leaves this flag set, and it is cleared here, so playing the list from
        // idle is what makes starts possible again after a close. The cast start is armed anew at
        // the same time.
        localmedia::localPlaybackClosing.store(false);
        receivers::castStopRequested.store(false);
        localmedia::localPlaybackStartsCast.store(true);
    }
    if (localmedia::localPlaybackClosing.load()) {
        return;
    }
    receivers::castStopRequested.store(false);
    failedInARow_ = 0;
    // A running list jumps back to its first entry and an idle one starts there; in the states
    // between the two nothing is started.
    if (localmedia::activeLocalPlayback.load() != nullptr && player_) {
        switchToVideo(0);
    } else if (idle && startGoingOn(0)) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->setPlayingVideosig();
        }
    }
}

void LocalPlaybackHost::onLocalPlaybackFailed() {
    // A stopped player's late report is not about the entry that plays now.
    if (QObject* from = sender(); from != nullptr && from != player_.data()) {
        return;
    }
    // During a switch the old player is already being stopped, so its failure needs no handling of
    // its own.
    if (localmedia::localPlaybackClosing.load() || playerSwitching_ || !player_) {
        return;
    }
    const localmedia::LocalPlaybackState* playback = localmedia::activeLocalPlayback.load();
    const bool pictureShown = playback != nullptr && playback->firstPictureShown.load();
    qWarning().noquote() << "[preview/local] entry" << localmedia::playingVideoIndex.load()
                         << "failed while playing";
    emit playbackIdle();
    notify(kMsgVideoInfoUnreadable);
    goOnAfterFailure(pictureShown);
}

// The conditions run in order, so a failure is counted only if going on is possible at all. If the
// switch is refused or the list is used up, the failed player is stopped for good. Callers must
// make sure that player_ is set.
void LocalPlaybackHost::goOnAfterFailure(bool pictureShown) {
    if (entryCount() > 0 && !receivers::castStopRequested.load() && countFailedEntry() &&
        switchTo(nextIndex(), !pictureShown)) {
        return;
    }
    // Keeps switch requests and failure reports that arrive during this last stop from acting.
    // player_ is cleared first, so nothing called from inside the stop can delete the player as
    // well.
    playerSwitching_ = true;
    localmedia::VideoFileManager* failed = player_;
    player_ = nullptr;
    releaseStoppedPlayer(failed,
                         failed->stopPlayback(localmedia::playingVideoIndex.load(), false, true));
    playerSwitching_ = false;
}

void LocalPlaybackHost::onPauseBtnClicked() {
    localmedia::LocalPlaybackState* playback = localmedia::activeLocalPlayback.load();
    // Pausing applies only while local media is the source being cast; with another source, or
    // nothing playing, the button has no effect.
    if (receivers::currentCastSource.load() != receivers::CastSourceKind::LocalMedia ||
        playback == nullptr) {
        return;
    }
    emit pauseToggled(localmedia::toggleLocalPlaybackPause(*playback));
}

void LocalPlaybackHost::onShowDelNowVideoWarn() {
    notify(kMsgDeletePlayingVideo);
}

// May be called repeatedly, since each part is skipped once it is done. The audio session ends
// even if there is no player, because a failed start leaves one open.
void LocalPlaybackHost::closePlayback() {
    if (pcmSession_ != 0) {
        media::SourcePcmHub::instance().endSession(pcmSession_);
        pcmSession_ = 0;
    }
    if (!player_) {
        return;
    }
    // Set before the stop, so starts and switches requested from now on are refused. It stays set
    // after this method returns.
    localmedia::localPlaybackClosing.store(true);
    if (localmedia::LocalPlaybackState* playback = localmedia::activeLocalPlayback.load()) {
        playback->abortRequested.store(true);
    }
    localmedia::VideoFileManager* closing = player_;
    player_ = nullptr;
    // The stop result decides whether the player can be deleted now or has to outlive this object,
    // which matters when the destructor is the caller.
    releaseStoppedPlayer(closing,
                         closing->stopPlayback(localmedia::playingVideoIndex.load(), false, true));
}
