/*
 * Builds the right-click menu from a table of rows, each with a visibility flag, a text, an icon
 * and an action. The session state is read once at the start, the visible rows are measured for a
 * common width, and then they are added in table order. The function returns while the menu is
 * still open, so whatever a row needs later is copied into it. As the menu is rebuilt on each
 * call, its texts and icons need no updating.
 */
#include "preview/menus/PreviewContextMenu.h"

#include <algorithm>
#include <functional>

#include <QFontMetrics>
#include <QIcon>
#include <QMenu>

#include "localmedia/player/LocalPlaybackValues.h"
#include "media/audio/SpeakerLevels.h"
#include "media/session/SessionFlags.h"
#include "preview/PreviewValues.h"
#include "preview/cameraWidget.h"
#include "preview/menus/PopupMenus.h"
#include "preview/modes/WindowModes.h"
#include "preview/push/PushControl.h"
#include "preview/push/PushTexts.h"
#include "receivers/castsource/CastSession.h"
#include "ui/kit/TeskarText.h"

namespace preview {

void showPreviewContextMenu(cameraWidget& window, QPoint globalPosition) {
    QMenu* menu = newAutoDeleteMenu(&window);
    menu->setObjectName(QStringLiteral("previewContextMenu"));
    menu->setStyleSheet(QStringLiteral(
        "QMenu {   background-color: #FFFFFF;   border: none;   padding: 5px 6px;}"));
    const receivers::CastSourceKind s = receivers::currentCastSource.load();
    const bool local = s == receivers::CastSourceKind::LocalMedia;
    // The cast to unsigned turns negative values into very large ones, so one comparison tests for
    // 0 to 4: -1 becomes 4294967295 and fails.
    const bool anySource = static_cast<unsigned>(static_cast<int>(s)) <= 4U;
    const bool speakerMuted = media::processSpeakerLevels().muted.load();
    const bool micMuted = microphoneMuted().load();
    const bool single = localmedia::singleLoopPlayback.load();
    const bool maximised = window.maxMode();
    // The actions copy this pointer. They run with the window as context, so they are not called
    // after it is gone.
    cameraWidget* w = &window;
    struct Row {
        bool shown;
        QString text;
        QIcon icon;
        std::function<void()> action;
    };
    const Row rows[] = {
        {true,
         media::virtualCameraEnabled.load() ? teskarText("相机已开启") : teskarText("相机已关闭"),
         QIcon(), [w] { w->vcamSlotsSwitcher(); }},
        {true, teskarText("旋转90度"), QIcon(QStringLiteral(":/images/camera/rotate90.svg")),
         [w] { w->rotateVideo(); }},
        {!local, teskarText("裁剪为16:9"), QIcon(), [w] { w->onProportion16_9(); }},
        {true, speakerMuted ? teskarText("扬声器已静音") : teskarText("静音扬声器"),
         QIcon(speakerMuted ? QStringLiteral(":/images/camera/mutelogo.svg")
                            : QStringLiteral(":/images/camera/volume.svg")),
         [w] { w->muteAudioSwitcher(); }},
        {true, micMuted ? teskarText("麦克风已静音") : teskarText("静音麦克风"),
         QIcon(micMuted ? QStringLiteral(":/images/camera/micMuteLogo.svg")
                        : QStringLiteral(":/images/camera/micLogo.svg")),
         [w] { w->muteMicSwitcher(); }},
        {anySource, pushActionText(window.publisherState()), QIcon(),
         [w] { w->pushControl().onStreamPushActionTriggered(); }},
        {true, teskarText("显示帧率"), QIcon(), [w] { w->showhidefps(); }},
        {true, maximised ? teskarText("退出全屏") : teskarText("全屏"),
         QIcon(QStringLiteral(":/images/camera/fullscreen.svg")),
         [w, maximised] {
             // The mode captured at opening decides, so the row does what its text offered even if
             // the mode has changed since.
             if (maximised) {
                 w->windowModes().leaveMaxMode();
             } else {
                 w->windowModes().enterMaxMode();
             }
         }},
        {true, teskarText("重置"), QIcon(), [w] { w->resetCamWindow(); }},
        {local, single ? teskarText("单循环播放") : teskarText("列表循环播放"),
         QIcon(single ? QStringLiteral(":/images/camera/singlecycle.svg")
                      : QStringLiteral(":/images/camera/listcycle.svg")),
         [] { localmedia::singleLoopPlayback.store(!localmedia::singleLoopPlayback.load()); }},
        {true, teskarText("关闭投屏"), QIcon(), [w] { w->onCloseBtn(); }},
    };
    QFont measureFont;
    // The rows draw their text at 12 pixels, while this measures at 12 points, which is 16 pixels
    // at 96 dpi, so the measured width errs on the wide side.
    measureFont.setPointSize(12);
    const QFontMetrics metrics(measureFont);
    int widest = 0;
    for (const Row& row : rows) {
        // Hidden rows are left out, so a text nobody sees cannot widen the menu.
        if (row.shown) {
            widest = std::max(widest, metrics.horizontalAdvance(row.text));
        }
    }
    // A widest text of 100 gives rows of 150, one of 140 gives 170. The menu adds 12 for the 6
    // pixels of padding its style sheet sets on either side, making 182 in the second case.
    const int rowWidth = std::max(widest + 30, 150);
    menu->setFixedWidth(rowWidth + 12);
    for (const Row& row : rows) {
        if (row.shown) {
            addContextMenuRow(menu, row.text, row.icon, rowWidth, &window, row.action);
        }
    }
    // popup() returns at once, unlike exec(); the menu later frees itself when it hides.
    menu->popup(globalPosition);
}

}  // namespace preview
