#pragma once

#include <cstdint>

#include <QObject>
#include <QPointer>

#include "localmedia/player/VideoFileManager.h"

namespace media {
class OzraScreenCastWidget;
}

// The preview window's side of local playback, as small as the program
// needs to play the playlist end to end: which entry plays, how a running
// player is replaced by the next one (next, previous, the same again, a
// chosen entry, the whole list), the pause toggle, a failed playback, and
// the stop when the window closes. The preview window's controls drive it
// and follow its signals; it also acts on the event hub's requests (startPlayTatalVideoSig,
// autoPlayNextSig, autoPlaySelfSig, doubleclickToPlaySig, playVideoAfterTermination,
// pauseLocalFileSig, deleNowVideoSig).
//
// One player (VideoFileManager, a child of this object) exists at a time;
// its sound goes to the PCM hub under one session per host. A player that
// does not stop within its deadline is handed to the application object
// and deletes itself later.
//
// A playlist goes on past an entry that cannot be played: an entry that
// fails to start, fails while it plays, or ends without ever showing a
// picture shows its notice, and the entry after it plays (in either repeat
// mode: the failed entry would only fail again). When every entry of the
// list has failed in a row, nothing more starts until the user asks again,
// so a list of broken files never plays round and round. An entry that
// failed before its first picture keeps the cast start for the next one.
//
// Threads: GUI thread only.
class LocalPlaybackHost : public QObject {
    Q_OBJECT

public:
    LocalPlaybackHost(media::OzraScreenCastWidget* castView, QObject* parent = nullptr);
    ~LocalPlaybackHost() override;
    LocalPlaybackHost(const LocalPlaybackHost&) = delete;
    LocalPlaybackHost& operator=(const LocalPlaybackHost&) = delete;
    LocalPlaybackHost(LocalPlaybackHost&&) = delete;
    LocalPlaybackHost& operator=(LocalPlaybackHost&&) = delete;

    // Starts entry `index` when nothing plays; false (with notice 10, 9 or
    // 8 for a file that cannot be played) otherwise. Only that entry.
    bool startLocalPlayback(int index);
    // Stops the running player and plays entry `index` once it has stopped
    // (or, when it cannot be played, the next one that can).
    void switchToVideo(int index);
    // Ends the playback for good (the window closes or the cast ends).
    void closePlayback();

    localmedia::VideoFileManager* player() const { return player_; }
    bool switching() const { return playerSwitching_; }
    // The PCM hub session of this host's playbacks (0 before the first).
    std::uint64_t pcmSession() const { return pcmSession_; }

signals:
    // An entry started playing (its duration is in the playback state).
    void playbackStarted();
    // An entry could not start, or a running one failed: nothing plays.
    void playbackIdle();
    // The pause toggle ran; `paused` is the state now.
    void pauseToggled(bool paused);

public slots:
    void onPlayTotalVideo();
    void onNextVideoClicked();
    void onPreVideoClicked();
    void onSelfVideoClicked();
    void onDoubleClickToPlay(int index);
    void onPlayAfterTermination(int index);
    void onLocalPlaybackFailed();
    void onPauseBtnClicked();
    void onShowDelNowVideoWarn();
    // The player reached the end of the entry (hub autoPlayNextSig, or
    // autoPlaySelfSig with `playSame`).
    void onEntryEnded(bool playSame);

private:
    enum class Start { Playing, Refused, Failed };
    // One start of entry `index`: Refused (nothing tried) while the window
    // closes, for an index outside the list or while a playback exists;
    // Failed with its notice.
    Start tryStart(int index);
    // Starts entry `index`, or the first entry after it that starts, until
    // a whole round of the list has failed.
    bool startGoingOn(int index);
    // Counts a failed entry; false (and the count starts again) when every
    // entry of the list has now failed in a row.
    bool countFailedEntry();
    // The running entry failed (a notice was shown): plays the next entry,
    // or stops for good when the list may not go on.
    void goOnAfterFailure(bool pictureShown);
    // switchToVideo, keeping the cast start when `keepCastStart`; false
    // when it did nothing.
    bool switchTo(int index, bool keepCastStart);
    int nextIndex() const;

    void dropLocalPlayer();
    // A stopped player: deleted later, or, when its stop is deferred, given
    // to the application object (it deletes itself once its threads end).
    void releaseStoppedPlayer(localmedia::VideoFileManager* player, int stopResult);

    media::OzraScreenCastWidget* const castView_;
    QPointer<localmedia::VideoFileManager> player_;
    bool playerSwitching_ = false;
    std::uint64_t pcmSession_ = 0;
    // Entries that failed one after the other since the last one that
    // played to its end, or since the user last chose what to play.
    int failedInARow_ = 0;
};
