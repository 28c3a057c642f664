/*
 * Switches the virtual camera, its resolution tier, the 16:9 crop and the view's rotation, and
 * keeps the status pill and labels in step. The switch, tier and crop controls change process-wide
 * atomics and then give the camera an output size, worked out from the cast view or, for local
 * media, from the local layout. Tier and local layout changes are written to outputGeometry under
 * FrameDataGuard. The window is never resized directly: sizes, or special codes when it is
 * maximised, go out through changeWindowSizeSig on the hub, which may be null.
 */
#include "preview/camera/CameraControls.h"

#include <algorithm>

#include <QAction>
#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QWidgetAction>

#include "localmedia/player/LocalMediaOutputGeometry.h"
#include "media/camera/CameraLibrary.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/SessionFlags.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/layout/PreviewGeometry.h"
#include "preview/menus/MenuItemWidget.h"
#include "preview/menus/PopupMenus.h"
#include "preview/modes/WindowModes.h"
#include "preview/overlay/PreviewOverlays.h"
#include "preview/push/PushControl.h"
#include "preview/push/PushTexts.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/OutlinedLabel.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/VCamSwitcherLabel.h"
#include "ui/kit/ozradragablewidget.h"

namespace preview {

namespace {

using receivers::CastSourceKind;

CastSourceKind source() {
    return receivers::currentCastSource.load();
}

bool localMediaSource() {
    return source() == CastSourceKind::LocalMedia;
}

// Relies on the numeric values of CastSourceKind: a kind inserted among 0 to 3 would change which
// sources are refused a crop change during a push.
bool deviceSource() {
    const int s = static_cast<int>(source());
    return s >= 0 && s <= 3;
}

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

TierGeometry tierGeometry(const media::OzraScreenCastWidget& view) {
    TierGeometry g;
    g.sourceWidth = view.sourceWidth.load();
    g.sourceHeight = view.sourceHeight.load();
    g.highWidth = view.highWidth.load();
    g.highHeight = view.highHeight.load();
    g.standardWidth = view.standardWidth.load();
    g.standardHeight = view.standardHeight.load();
    // Widths sit at 0 and 1 and the matching heights three places later, at 3 and 4. Entries 2 and
    // 5 are not copied.
    g.sourceCropWidth = media::tierCropSizes[0].load();
    g.highCropWidth = media::tierCropSizes[1].load();
    g.sourceCropHeight = media::tierCropSizes[3].load();
    g.highCropHeight = media::tierCropSizes[4].load();
    g.frameShortSide = media::frameShortSide.load();
    g.frameLongSide = media::frameLongSide.load();
    return g;
}

// Inverts an atomic switch with one exchange; the new value.
bool invert(std::atomic<bool>& flag) {
    // A failed exchange refreshes `was`, so the loop always inverts the latest value and the
    // returned value is the one it stored.
    bool was = flag.load();
    while (!flag.compare_exchange_weak(was, !was)) {
    }
    return !was;
}

// The order is fixed: width, height, crop top, crop left, crop width, crop height, with top before
// left. The six stores are separate, so callers hold FrameDataGuard to keep a reader under the
// same guard from seeing half of a new layout.
void storeOutputGeometry(const int (&values)[6]) {
    for (int i = 0; i < 6; ++i) {
        media::outputGeometry[static_cast<std::size_t>(i)].store(values[i]);
    }
}

// The local-media layout (the selected tier, or `tier` when given) into
// OutputGeometry and to the camera; false when the layout is unusable.
bool applyLocalLayout(const int* tier) {
    localmedia::LocalMediaOutputSnapshot snapshot;
    int width = 0;
    int height = 0;
    {
        // Held from reading or selecting the layout until its values are stored, so both belong to
        // the same layout.
        media::FrameDataGuard guard;
        // A null `tier` reads the layout as it stands; otherwise the tier is selected first and
        // the snapshot shows the result.
        if (tier != nullptr) {
            localmedia::selectLocalMediaOutputTier(*tier, &snapshot);
        } else {
            snapshot = localmedia::readLocalMediaOutputGeometry();
        }
        // Leaves before anything is stored, so outputGeometry and the camera keep their earlier
        // values. A tier selected above stays selected.
        if (!localmedia::LocalMediaOutputGeometry::outputSize(snapshot, &width, &height)) {
            return false;
        }
        const localmedia::LocalMediaOutputLayout& l = snapshot.layout;
        storeOutputGeometry({l.width, l.height, l.cropY, l.cropX, l.cropWidth, l.cropHeight});
    }
    // Runs after the guard is released, so frame data is not locked during the camera call. The
    // size is the one outputSize worked out, which need not equal the layout's own width and
    // height.
    return media::Morvane_SetOutputFormat(width, height, media::cameraOutputNv12First) == 0;
}

// Any value other than the two named tiers gets the last text, so an unexpected tier still shows a
// word.
const char* tierText(int tier) {
    return tier == media::kTierStandard ? "标清" : tier == media::kTierHigh ? "高清" : "超清";
}

}  // namespace

bool applyLocalMediaLayoutToCamera() {
    return applyLocalLayout(nullptr);
}

bool applyLocalMediaTierToCamera(int tier) {
    return applyLocalLayout(&tier);
}

CameraControls::CameraControls(QWidget& window, Ui_cameraWidget& ui, WindowModes& modes,
                               PreviewOverlays& overlays, const PushControl& push,
                               QAction& cameraSwitchAction)
    : QObject(&window),
      window_(window),
      ui_(ui),
      modes_(modes),
      overlays_(overlays),
      push_(push),
      cameraSwitchAction_(cameraSwitchAction),
      hide169Timer_(new QTimer(&window)),
      liveMovie_(QStringLiteral(":/images/camera/onLive.webp")),
      notLivePixmap_(QStringLiteral(":/images/camera/notlive.png")) {
    // One timeout per start: onUpdate169Label starts it again each time the label is shown.
    hide169Timer_->setSingleShot(true);
}

void CameraControls::vcamSlotsSwitcher() {
    // The live flag is inverted first because onUpdateLiveLogo reads it back to choose the picture
    // and text; the setting then copies the result.
    const bool on = invert(media::virtualCameraEnabled);
    processSettings().virtualCameraEnabled.store(on);
    if (on) {
        media::Morvane_setVcamOn(true);
        // A camera just switched on needs a format for the present source. Local media takes it
        // from its layout, other sources from the cast view's sizes, crop flags and tier.
        if (localMediaSource()) {
            applyLocalMediaLayoutToCamera();
        } else {
            const media::OzraScreenCastWidget& view = *ui_.dx11Widget;
            const QSize size = switchOnOutputSize(
                tierGeometry(view), view.horizontal.load(), media::landscapeCrop16x9Enabled.load(),
                media::portraitCrop16x9Enabled.load(), media::resolutionTier.load(),
                source() == CastSourceKind::AppleWifi);
            media::Morvane_SetOutputFormat(size.width(), size.height(),
                                           media::cameraOutputNv12First);
        }
    } else {
        media::Morvane_setVcamOn(false);
    }
    onUpdateLiveLogo();
    qInfo().noquote() << "[preview] virtual camera switched" << (on ? "on" : "off");
}

void CameraControls::onUpdateLiveLogo() {
    const bool on = media::virtualCameraEnabled.load();
    // Connected on the first call only; another connection per call would repaint the pill several
    // times for each frame.
    if (!liveFramesFollowed_) {
        // Each frame of the live picture is fitted to the pill's width.
        liveFramesFollowed_ = true;
        QObject::connect(&liveMovie_, &QMovie::frameChanged, &window_, [this] {
            // The flag is tested for each frame, so one that arrives after the camera was switched
            // off cannot cover the still picture.
            if (media::virtualCameraEnabled.load()) {
                ui_.liveStatusLabel->setPixmap(fittedPill(liveMovie_.currentPixmap()));
            }
        });
    }
    if (on) {
        cameraSwitchAction_.setText(teskarText("相机已开启"));
        liveMovie_.start();
    } else {
        liveMovie_.stop();
        cameraSwitchAction_.setText(teskarText("相机已关闭"));
    }
    // Comes after the movie has been started or stopped, because it paints the movie's current
    // picture when the camera is on and the still one otherwise.
    fitTierPill();
    ui_.liveStatusLabel->setStyleSheet(QString());
    media::Morvane_setVcamOn(on);
    qInfo().noquote() << "[preview] virtual camera" << (on ? "on" : "off");
}

QPixmap CameraControls::fittedPill(const QPixmap& picture) const {
    const QSize size = ui_.liveStatusLabel->size();
    // A movie without a frame yet gives a null picture, and an empty label has no size to fit;
    // both return the picture unchanged.
    if (picture.isNull() || size.isEmpty()) {
        return picture;
    }
    // The pill's ends (its camera picture on the left, the rounded right
    // end) keep their shape; its plain middle stretches. Right to left, the
    // picture is mirrored with the bar.
    const QPixmap natural = picture.scaledToHeight(size.height(), Qt::SmoothTransformation);
    // With a picture 74 wide and a label 100 wide, each end is 37 and the column at x 37 is
    // stretched over the 26 pixels between. An odd width leaves the extra pixel to the right end.
    const int ends = natural.width() / 2;
    QPixmap pill(size * natural.devicePixelRatio());
    pill.setDevicePixelRatio(natural.devicePixelRatio());
    pill.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is read for mirroring or returned.
        QPainter painter(&pill);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int h = size.height();
        painter.drawPixmap(QRect(0, 0, ends, h), natural, QRect(0, 0, ends, h));
        // In a label narrower than the picture the middle shrinks to 0 instead of going negative,
        // and the right end, drawn last, covers part of the left.
        painter.drawPixmap(QRect(ends, 0, std::max(size.width() - 2 * ends, 0), h), natural,
                           QRect(ends, 0, 1, h));
        painter.drawPixmap(
            QRect(size.width() - (natural.width() - ends), 0, natural.width() - ends, h), natural,
            QRect(ends, 0, natural.width() - ends, h));
    }
    if (ui_.liveStatusLabel->isRightToLeft()) {
        pill = QPixmap::fromImage(pill.toImage().mirrored(true, false));
    }
    return pill;
}

void CameraControls::fitTierPill() {
    // The tier's word sits right of the camera picture (27 pixels in) with
    // 13 pixels of pill after it; the pill grows with a longer word.
    QLabel& word = *ui_.changeResLabel;
    // A word 20 wide gets the minimum of 32 and a pill of 74; a word 40 wide gets 46 and a pill of
    // 29 + 46 + 13 = 88.
    const int wordWidth =
        std::max(32, QFontMetrics(word.font()).horizontalAdvance(word.text()) + 6);
    const int pillWidth = std::max(74, 29 + wordWidth + 13);
    word.setGeometry(29, 5, wordWidth, 25);
    // The label must have its new size before fittedPill runs, since that method reads the size
    // from the label.
    ui_.liveStatusLabel->setGeometry(2, 5, pillWidth, 25);
    if (media::virtualCameraEnabled.load()) {
        ui_.liveStatusLabel->setPixmap(fittedPill(liveMovie_.currentPixmap()));
    } else {
        ui_.liveStatusLabel->setPixmap(fittedPill(notLivePixmap_));
    }
    // The pill and its word stay at the bar's start, mirrored as one.
    overlays_.layoutOverlays();
}

void CameraControls::applyTier(int tier) {
    // The text is set before fitTierPill, which measures it.
    ui_.changeResLabel->setText(teskarText(tierText(tier)));
    fitTierPill();
    media::resolutionTier.store(tier);
    if (localMediaSource()) {
        // Local media has its own tier layout, which also fills outputGeometry, so the cast view's
        // sizes below must not overwrite it.
        applyLocalMediaTierToCamera(tier);
        return;
    }
    const media::OzraScreenCastWidget& view = *ui_.dx11Widget;
    const TierOffsets offsets{view.sourceCropLeft.load(),   view.sourceCropTop.load(),
                              view.highCropLeft.load(),     view.highCropTop.load(),
                              view.standardCropLeft.load(), view.standardCropTop.load()};
    TierOutput out;
    {
        // The sizes are read and the result stored under one guard, so a frame is not handled with
        // the old tier's crop in the new tier's frame.
        media::FrameDataGuard guard;
        out = tierOutput(tierGeometry(view), offsets, tier, view.horizontal.load(),
                         media::landscapeCrop16x9Enabled.load(),
                         media::portraitCrop16x9Enabled.load(), media::sourceIs16x9.load());
        storeOutputGeometry({out.frameWidth, out.frameHeight, out.cropTop, out.cropLeft,
                             out.cropWidth, out.cropHeight});
    }
    // The camera gets the output size, which is kept apart from the stored frame size because a
    // crop can make it smaller. This happens whether or not the virtual camera is on.
    media::Morvane_SetOutputFormat(out.output.width(), out.output.height(),
                                   media::cameraOutputNv12First);
}

// For a tier that was changed elsewhere: updates the word and the pill only, without a new layout
// or camera format.
void CameraControls::onChangeReslution() {
    ui_.changeResLabel->setText(teskarText(tierText(media::resolutionTier.load())));
    fitTierPill();
}

void CameraControls::onChangeResLabelClicked() {
    QMenu* popup = newAutoDeleteMenu(&window_);
    popup->setObjectName(QStringLiteral("resolutionMenu"));
    popup->setStyleSheet(QStringLiteral(
        "QMenu { background-color: white; border-radius: 8px; padding: 5px 0px; }"
        "QMenu::item { padding: 5px 30px 5px 10px; margin: 2px 5px; border-radius: 4px;"
        " color: #333333; font-size: 12px; }"
        "QMenu::item:selected { background-color: #E0E0E0; }"));
    // Indexed by tier, in step with tierText(index): entry 0 is saved as "1080", entry 2 as "4K".
    // Reordering one without the other would save a different tier than the one shown.
    const char* const settings[] = {"1080", "2K", "4K"};
    for (int index = 0; index < 3; ++index) {
        auto* widgetAction = new QWidgetAction(popup);
        auto* item = new MenuItemWidget(teskarText(tierText(index)), QIcon(), popup);
        // The action takes ownership of the item widget and deletes it with itself.
        widgetAction->setDefaultWidget(item);
        const QString setting = QString::fromLatin1(settings[index]);
        connect(item, &MenuItemWidget::clicked, popup, [popup, index, setting] {
            media::resolutionTier.store(index);
            processSettings().resolutionSetting = setting;
            if (QSettings* store = appSettings()) {
                store->setValue(QStringLiteral("FormatInfo/resolution"), setting);
                // sync() writes now, so that status() reports this write. A failure is only
                // logged; the tier still changes for the running program.
                store->sync();
                if (store->status() != QSettings::NoError) {
                    qWarning().noquote() << "切换清晰度写入配置文件失败!";
                }
            }
            if (OzraIntermidate* hub = ozraHub()) {
                emit hub->syncResolutionSig();
            }
            popup->close();
        });
        // Slots run in connection order, so this one comes after the tier and setting are stored.
        // It uses only the captured index, not the menu that has just been closed.
        connect(item, &MenuItemWidget::clicked, this, [this, index] { applyTier(index); });
        popup->addAction(widgetAction);
    }
    // popup() returns at once, unlike exec(). With the label 25 high, the menu opens 36 pixels
    // below the widget's top.
    popup->popup(ui_.widget->mapToGlobal(QPoint(1, ui_.changeResLabel->height() + 11)));
}

void CameraControls::onProportion16_9() {
    const int pushState = push_.publisherState();
    // The range test depends on the order of the publisher states from connecting to stopping.
    // While a device's picture is being pushed, the crop stays as the stream started with it;
    // local media is not held back.
    if (deviceSource() && pushState >= kPublisherConnecting && pushState <= kPublisherStopping) {
        if (overlays_.overlayWindow() != nullptr) {
            overlays_.showStreamModeLockedNotice();
        }
        return;
    }
    const bool local = localMediaSource();
    // A picture that is already 16:9 has nothing to crop, so the user only gets a notice and no
    // flag changes.
    if (media::sourceIs16x9.load() && !local) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->popupNotificationSig(kMsgAlready16x9);
        }
        return;
    }
    media::OzraScreenCastWidget& view = *ui_.dx11Widget;
    const bool landscape = view.horizontal.load();
    // Landscape and portrait have separate flags, so a crop chosen in one orientation does not
    // carry over to the other.
    std::atomic<bool>& flag =
        landscape ? media::landscapeCrop16x9Enabled : media::portraitCrop16x9Enabled;
    const bool on = invert(flag);
    OzraIntermidate* hub = ozraHub();
    if (modes_.maximised()) {
        // A maximised window gets a code instead of a size: width 0 with a negative height.
        // Rotation and reset send other codes in the same way.
        if (hub != nullptr) {
            emit hub->changeWindowSizeSig(0, -3, false);
        }
    } else if (!local) {
        // Sized from the picture (the cast view), not the window with its
        // title bar; nothing before the source's geometry is known.
        const auto picture =
            cropToggleWindowSize(viewShape(view), view.size(), media::frameLongSideCopy.load(),
                                 media::frameShortSideCopy.load());
        if (picture && picture->width() > 0 && picture->height() > 0 && hub != nullptr) {
            emit hub->changeWindowSizeSig(picture->width(), picture->height(), false);
        }
    }
    // A publisher can be idle here and still needs the new crop state, so it is told for each
    // device source.
    if (deviceSource()) {
        push_.applyCrop16x9(static_cast<int>(source()), on);
    }
    if (media::virtualCameraEnabled.load()) {
        if (local) {
            applyLocalMediaLayoutToCamera();
        } else {
            const int w = media::outputGeometry[media::kOutputWidth].load();
            const int h = media::outputGeometry[media::kOutputHeight].load();
            const int cw = media::outputGeometry[media::kCropWidth].load();
            const int ch = media::outputGeometry[media::kCropHeight].load();
            // Starts from the whole frame and swaps in one cropped side when the crop is on: a
            // 2400x1080 frame with crop width 1920 gives 1920x1080, and switching it off gives
            // 2400x1080 again.
            QSize out(w, h);
            if (landscape && media::landscapeCrop16x9Enabled.load()) {
                out = QSize(cw, h);
            } else if (!landscape && media::portraitCrop16x9Enabled.load()) {
                out = QSize(w, ch);
            }
            media::Morvane_SetOutputFormat(out.width(), out.height(), media::cameraOutputNv12First);
        }
    }
    if (!local && hub != nullptr) {
        emit hub->update169LabelSig();
    }
}

void CameraControls::onUpdate169Label() {
    const media::OzraScreenCastWidget& view = *ui_.dx11Widget;
    // Orientation is taken from the source size here, not from view.horizontal; a square source
    // counts as landscape.
    const bool portrait = view.sourceWidth.load() < view.sourceHeight.load();
    const bool on =
        portrait ? media::portraitCrop16x9Enabled.load() : media::landscapeCrop16x9Enabled.load();
    if (!on) {
        ui_.label16_9->hide();
        hide169Timer_->stop();
        return;
    }
    ui_.label16_9->setText(portrait ? teskarText("竖屏16:9") : teskarText("横屏16:9"));
    ui_.label16_9->show();
    // Starting a running timer begins the 5 seconds anew: shown again after 3 seconds, the label
    // stays until second 8.
    hide169Timer_->start(5000);
}

void CameraControls::hide169Label() {
    ui_.label16_9->hide();
}

void CameraControls::rotateVideo() {
    media::OzraScreenCastWidget& view = *ui_.dx11Widget;
    // Quarter turns wrap around: 270 + 90 becomes 0.
    view.rotation = (view.rotation + 90) % 360;
    if (OzraIntermidate* hub = ozraHub()) {
        if (modes_.maximised()) {
            emit hub->changeWindowSizeSig(0, -5, false);
        } else {
            // Height and width are swapped because the picture lies on its other side after a
            // quarter turn: a view of 400x800 asks for 800x400.
            emit hub->changeWindowSizeSig(view.height(), view.width(), true);
        }
    }
    // rotate() multiplies onto the matrix while `rotation` is the full angle, so without the reset
    // the turns would add up: 90, then 90 + 180.
    view.modelMatrix.setToIdentity();
    view.modelMatrix.rotate(static_cast<float>(view.rotation), 0, 0, 1);
    view.update();
}

void CameraControls::resetCamWindow() {
    media::OzraScreenCastWidget& view = *ui_.dx11Widget;
    if (OzraIntermidate* hub = ozraHub()) {
        if (modes_.maximised()) {
            emit hub->changeWindowSizeSig(0, -4, true);
        } else if (view.rotation == 90 || view.rotation == 270) {
            emit hub->changeWindowSizeSig(view.height(), view.width(), true);
        }
    }
    view.modelMatrix.setToIdentity();
    view.rotation = 0;
    view.update();
}

}  // namespace preview
