/*
 * Places the preview window's controls by hand for the normal and the maximised mode. The mode
 * switches and callers with a new picture size go through changeWindowSize, which takes one
 * snapshot of the picture's shape, places the view and the controls under the frame-data lock and
 * then hands over to the overlays. It goes by its arguments, not by isMaxMode_. normalGeometry_
 * links the two modes: it is saved just before maximising, and its corner is where the restored
 * window returns.
 */
#include "preview/modes/WindowModes.h"

#include <optional>

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/playlist/LocalVideoSlider.h"
#include "localmedia/playlist/PlaylistPanel.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/layout/PreviewGeometry.h"
#include "preview/overlay/PreviewOverlays.h"
#include "receivers/castsource/CastSession.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/OutlinedLabel.h"
#include "ui/kit/ozradragablewidget.h"

namespace preview {

namespace {

bool localMediaSource() {
    return receivers::currentCastSource.load() == receivers::CastSourceKind::LocalMedia;
}

// Copies the view's values and the global crop switches once, so that one layout pass decides on a
// single set even if another thread stores new ones meanwhile.
ViewShape viewShape(const media::OzraScreenCastWidget& view) {
    ViewShape shape;
    shape.sourceWidth = view.sourceWidth.load();
    shape.sourceHeight = view.sourceHeight.load();
    shape.landscape = view.horizontal.load();
    shape.rotation = view.rotation;
    shape.landscapeCrop = media::landscapeCrop16x9Enabled.load();
    shape.portraitCrop = media::portraitCrop16x9Enabled.load();
    return shape;
}

}  // namespace

WindowModes::WindowModes(QWidget& window, Ui_cameraWidget& ui, PreviewOverlays& overlays)
    : QObject(&window),
      window_(window),
      ui_(ui),
      overlays_(overlays),
      normalGeometry_(window.geometry()) {
}

void WindowModes::setMaximised(bool on) {
    isMaxMode_ = on;
    localmedia::previewWindowMaximized.store(on);
}

// w and h are the picture's size, without the title bar. The buttons sit in 25-pixel steps from
// the right edge: at w = 640 close is at x 612, maximise at 587, minimise at 562, and so on to the
// microphone at 462.
void WindowModes::layOutNormal(int w, int h) {
    ui_.widget->setGeometry(0, 0, w, 35);
    ui_.fpsLabel->setGeometry(10, 38, fpsLabelSize_.width(), fpsLabelSize_.height());
    ui_.closeBtn->setGeometry(w - 28, 5, 25, 25);
    ui_.maxBtn->setGeometry(w - 53, 5, 25, 25);
    ui_.minBtn->setGeometry(w - 78, 5, 25, 25);
    ui_.castSubFuncBtn->setGeometry(w - 103, 5, 25, 25);
    ui_.pinTopBtn->setGeometry(w - 128, 5, 25, 25);
    ui_.volumeLabel->setGeometry(w - 153, 5, 25, 25);
    ui_.micVolumeLabel->setGeometry(w - 178, 5, 25, 25);
    ui_.label16_9->setGeometry(w - 60, 38, 50, 25);
    if (localMediaSource()) {
        localmedia::localPreviewAreaWidth.store(w);
        localmedia::localPreviewAreaHeight.store(h);
        layOutPlayback(w, h, h - 20, 35);
    }
}

// x and y are the width and height of the playback area, not a position; barY and panelY are the
// tops of the bar and of the playlist. The buttons' own coordinates, such as (5, 16), do not
// depend on barY.
void WindowModes::layOutPlayback(int x, int y, int barY, int panelY) {
    ui_.localFilevVideoPlayInfoWidget->setGeometry(0, barY, x, 50);
    ui_.horizontalSlider->setGeometry(0, 2, x, 12);
    ui_.localFilePreVideoBtn->setGeometry(5, 16, 30, 30);
    ui_.localFilePauseBtn->setGeometry(40, 16, 30, 30);
    ui_.localFileNextVideoBtn->setGeometry(75, 16, 30, 30);
    ui_.localFileVideoTimeIndicatorLabel->setGeometry(110, 16, 200, 30);
    ui_.localFileVideoListBtn->setGeometry(x - 35, 16, 30, 30);
    // Until the playlist reports a positive list width, its present widget width stands in, so the
    // panel still ends at the right edge.
    const int panelWidth = ui_.videoListWidget->listWidth() > 0 ? ui_.videoListWidget->listWidth()
                                                                : ui_.videoListWidget->width();
    ui_.videoListWidget->setGeometry(x - panelWidth, panelY, panelWidth, y);
}

void WindowModes::changeWindowSize(int windowWidth, int windowHeight) {
    media::OzraScreenCastWidget& view = *ui_.dx11Widget;
    const ViewShape shape = viewShape(view);
    // Held until the function returns, so it also covers the overlay layout at the end.
    media::FrameDataGuard guard;
    if (windowWidth == -1) {
        // Restore; nothing while the source's geometry is unknown.
        if (const auto picture = restoredPictureSize(shape)) {
            const int w = picture->width();
            const int h = picture->height();
            view.setGeometry(0, 35, w, h);
            // Only the corner comes from the saved geometry; the size follows the picture. A 640 x
            // 360 picture gives a 640 x 395 window, with the view starting below the 35-pixel bar.
            window_.setGeometry(normalGeometry_.x(), normalGeometry_.y(), w, h + 35);
            layOutNormal(w, h);
            ui_.widget->show();
            ui_.volumeLabel->show();
            ui_.micVolumeLabel->show();
        }
    } else if (windowWidth == 0) {
        if (view.videoReady.load()) {
            QWindow* handle = window_.windowHandle();
            QScreen* screen = handle != nullptr ? handle->screen() : nullptr;
            if (screen == nullptr) {
                qWarning().noquote() << "无法获取当前屏幕信息";
                return;
            }
            const QRect area = screen->geometry();
            const QSize full = area.size();
            std::optional<QRect> rect;
            const bool displayedLandscape = shape.displayedLandscape();
            if (windowHeight == -3 || windowHeight == -5) {
                rect = maximisedViewRect(shape, full, displayedLandscape, shape.ownCrop());
            } else if (windowHeight == -4) {
                // A reset undoes a quarter turn, so the view is fitted by the source's own
                // orientation, not the displayed one: a landscape source turned by 90 is fitted as
                // landscape again. At 0 or 180 rect stays empty and the view keeps its geometry.
                if (shape.rotation == 90 || shape.rotation == 270) {
                    rect = shape.landscape
                               ? maximisedViewRect(shape, full, true, shape.landscapeCrop)
                               : maximisedViewRect(shape, full, false, shape.portraitCrop);
                }
                view.rotation = 0;
            } else {
                rect = displayedLandscape
                           ? maximisedViewRect(shape, full, true, shape.landscapeCrop)
                           : maximisedViewRect(shape, full, false, shape.portraitCrop);
                // The title bar is hidden in this mode, so the playlist starts at 0 and the bar
                // ends flush with the screen's bottom. The crop, rotate and reset cases leave the
                // playback controls where they are.
                if (localMediaSource()) {
                    layOutPlayback(full.width(), full.height(), full.height() - 50, 0);
                }
            }
            if (rect) {
                view.setGeometry(*rect);
            }
            const int w = full.width();
            // The screen's own corner matters with several monitors: one that starts at x = 1920
            // needs the window there, not at 0.
            window_.setGeometry(area.x(), area.y(), w, full.height());
            ui_.widget->setGeometry(0, 0, w, 35);
            ui_.fpsLabel->setGeometry(10, 38, fpsLabelSize_.width(), fpsLabelSize_.height());
            ui_.closeBtn->setGeometry(w - 28, 5, 25, 25);
            // The normal button takes the maximise button's slot. With the cast and pin buttons
            // hidden, the volume and microphone labels move two slots right, from w - 153 and w -
            // 178 to w - 103 and w - 128.
            ui_.normalBtn->setGeometry(w - 53, 5, 25, 25);
            ui_.minBtn->setGeometry(w - 78, 5, 25, 25);
            ui_.label16_9->setGeometry(w - 60, 38, 50, 25);
            ui_.volumeLabel->setGeometry(w - 103, 5, 25, 25);
            ui_.micVolumeLabel->setGeometry(w - 128, 5, 25, 25);
            ui_.volumeLabel->show();
            ui_.micVolumeLabel->show();
            ui_.castSubFuncBtn->hide();
            ui_.pinTopBtn->hide();
            ui_.maxBtn->hide();
            // Hidden until revealForPointer sees the pointer in the top 35 pixels.
            ui_.widget->hide();
        }
    } else if (windowWidth > 0 && windowHeight > 0) {
        // Only the size changes, so the window stays where the user put it.
        window_.resize(windowWidth, windowHeight + 35);
        layOutNormal(windowWidth, windowHeight);
        view.setGeometry(0, 35, windowWidth, windowHeight);
        ui_.volumeLabel->show();
        ui_.micVolumeLabel->show();
    }
    // Must come after the placing above: it puts the live button beside the microphone label's new
    // position and mirrors the finished left-to-right layout where the language needs it.
    overlays_.layoutOverlays();
}

void WindowModes::showNormalTitleBar() {
    ui_.widget->show();
    ui_.castSubFuncBtn->show();
    ui_.pinTopBtn->show();
    ui_.maxBtn->show();
    ui_.normalBtn->hide();
}

void WindowModes::enterMaxMode() {
    if (!ui_.dx11Widget->videoReady.load()) {
        return;
    }
    setMaximised(true);
    // Saved before the layout moves the window; afterwards it would hold the screen's rectangle,
    // and restoring would return to the screen's corner.
    normalGeometry_ = window_.geometry();
    changeWindowSize(0, 0);
    ui_.maxBtn->hide();
    ui_.normalBtn->show();
    emit maxStateChanged(true);
}

void WindowModes::leaveMaxMode() {
    setMaximised(false);
    // Slots run before the window is restored here, so they still find the maximised geometry,
    // though maximised() is already false.
    emit maxStateChanged(false);
    changeWindowSize(-1, -1);
    showNormalTitleBar();
}

// In both directions the flag and the signal follow the layout, so slots find the new geometry;
// code that runs during the layout still reads the old mode.
void WindowModes::toggleMaxMode() {
    if (!ui_.dx11Widget->videoReady.load()) {
        return;
    }
    if (isMaxMode_) {
        changeWindowSize(-1, -1);
        showNormalTitleBar();
        setMaximised(false);
        emit maxStateChanged(false);
        return;
    }
    normalGeometry_ = window_.geometry();
    changeWindowSize(0, 0);
    ui_.maxBtn->hide();
    ui_.normalBtn->show();
    setMaximised(true);
    emit maxStateChanged(true);
}

void WindowModes::revealForPointer(int y, bool localMedia) {
    if (isMaxMode_) {
        ui_.widget->setVisible(y >= 0 && y <= 34);
    }
    if (localMedia) {
        // In a window 395 pixels high the bar shows for y from 345 to 394. A y outside the window,
        // such as -1, hides it.
        ui_.localFilevVideoPlayInfoWidget->setVisible(y >= window_.height() - 50 &&
                                                      y < window_.height());
    }
}

}  // namespace preview
