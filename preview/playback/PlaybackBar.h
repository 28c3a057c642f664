#pragma once

#include <functional>

#include <QObject>

class LocalPlaybackHost;
class QAction;
class QContextMenuEvent;
class QMenu;
class QTimer;
class QWidget;
class Ui_cameraWidget;

// The preview window's local-playback controls around LocalPlaybackHost
// (which owns the player): the playback bar (seek slider refreshed every
// 200 ms while playing, previous, pause, next, the time text, the playlist
// button), the playlist panel's opening and closing, and the playlist item
// menu of maximised mode.
//
// Threads: GUI thread only.
namespace preview {

class WindowModes;

class PlaybackBar : public QObject {
    Q_OBJECT

public:
    struct Window {
        QMenu* titleMenu = nullptr;  // loses the crop entry once a playlist plays
        QAction* cropAction = nullptr;
        std::function<void()> opened;  // a playback starts from nothing
    };

    // A child of `window`; the other parts outlive it.
    PlaybackBar(QWidget& window, Ui_cameraWidget& ui, LocalPlaybackHost& host,
                const WindowModes& modes, Window parts);

    // Icons, fonts and the slider's tracking (off: a seek happens on release).
    void setUpControls();
    void retranslate();

    QTimer* sliderTimer() const { return sliderTimer_; }
    void stopSliderTimer();
    bool itemMenuShown() const { return itemMenuShown_; }
    void closeItemMenu();

    void onPlayTotalVideo();
    void onSetSliderRange(int maximumMs);
    void updateSlider();
    void onShowVideoList();
    void onShowMaxVideoItemMenu(QContextMenuEvent* event, int index);
    // A left press at `x` closes the open playlist when it lies left of it.
    void onWindowPressed(int x);

private:
    void ensureSliderTimer();
    void onPlaybackStarted();

    QWidget& window_;
    Ui_cameraWidget& ui_;
    LocalPlaybackHost& host_;
    const WindowModes& modes_;
    Window parts_;
    QTimer* sliderTimer_ = nullptr;
    bool itemMenuShown_ = false;
};

}  // namespace preview
