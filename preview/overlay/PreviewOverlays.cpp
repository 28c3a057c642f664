/*
 * Builds the widgets that float over the preview and keeps them in step with it. layoutOverlays is
 * the main path: it first matches the overlay window to the preview's rectangle, then places the
 * notices, the spinner and the live button, and lastly mirrors the result for the language's
 * direction. Visibility is decided separately, from windowBlocked_, the active modal dialog and
 * the preview's own state. The notices and the spinner are children of the overlay window, so they
 * show only while it does.
 */
#include "preview/overlay/PreviewOverlays.h"

#include <algorithm>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadialGradient>
#include <QTimer>

#include "media/castview/OzraScreenCastWidget.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/layout/PreviewGeometry.h"
#include "preview/overlay/CameraVideoOverlayWindow.h"
#include "preview/overlay/RoundedStatusOverlayLabel.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/OutlinedLabel.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/ozradragablewidget.h"

namespace preview {

namespace {

// The live button's red dot: a 10 x 10 transparent picture holding a
// shaded disc.
QPixmap liveDot() {
    QPixmap dot(10, 10);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Centre (5, 5) and radius 4 match the 8 x 8 disc drawn from (1, 1), so the darkest stop falls
    // exactly on its rim.
    QRadialGradient gradient(QPointF(5, 5), 4);
    gradient.setColorAt(0, QColor(238, 46, 65));
    gradient.setColorAt(0.65, QColor(198, 13, 40));
    gradient.setColorAt(1, QColor(126, 0, 24));
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(1, 1, 8, 8));
    return dot;
}

}  // namespace

PreviewOverlays::PreviewOverlays(QWidget& window, Ui_cameraWidget& ui)
    : QObject(&window), window_(window), ui_(ui) {
    // Qt's parent chain frees everything made here: the labels belong to the overlay window, and
    // that window, the timers and the animation belong to the preview window.
    overlayWindow_ = new CameraVideoOverlayWindow(&window);
    statusOverlayLabel_ = new RoundedStatusOverlayLabel(overlayWindow_);
    statusOverlayLabel_->setAlignment(Qt::AlignCenter);
    statusOverlayLabel_->setAttribute(Qt::WA_NoSystemBackground);
    statusOverlayLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    statusOverlayLabel_->setWordWrap(true);
    QFont noticeFont = statusOverlayLabel_->font();
    noticeFont.setPixelSize(13);
    statusOverlayLabel_->setFont(noticeFont);
    statusOverlayLabel_->hide();
    statusOverlayTimer_ = new QTimer(&window);
    statusOverlayTimer_->setSingleShot(true);
    // Only the hiding is wired here; whoever shows the status notice starts the timer, through
    // statusTimer(), with the time it wants.
    connect(statusOverlayTimer_, &QTimer::timeout, statusOverlayLabel_, &QWidget::hide);
    spinnerLabel_ = new QLabel(overlayWindow_);
    spinnerLabel_->setAlignment(Qt::AlignCenter);
    spinnerLabel_->setAttribute(Qt::WA_NoSystemBackground);
    spinnerLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinnerLabel_->setStyleSheet(
        QStringLiteral("QLabel { background: transparent; border: none; }"));
    spinnerTimer_ = new QTimer(&window);
    spinnerTimer_->setInterval(80);
    // The timeout is passed on as a signal; this class places the spinner but draws none of its
    // frames.
    connect(spinnerTimer_, &QTimer::timeout, this, &PreviewOverlays::spinnerTick);
    spinnerLabel_->hide();

    // The button lives in the title bar and not on the overlay, because the overlay lets every
    // mouse event through and this one has to be clicked.
    streamLiveButton_ = new QPushButton(ui_.widget);
    streamLiveButton_->setObjectName(QStringLiteral("streamLiveButton"));
    streamLiveButton_->setCursor(Qt::PointingHandCursor);
    streamLiveButton_->setToolTip(teskarText("正在推流..."));
    streamLiveButton_->setToolTipDuration(3000);
    streamLiveButton_->setAccessibleName(teskarText("正在推流，点击可停止"));
    streamLiveButton_->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; padding: 0px; }"
        "QPushButton:hover { background: rgba(190, 18, 44, 45); border-radius: 10px; }"
        "QPushButton:pressed { background: rgba(156, 10, 34, 75); border-radius: 10px; }"));
    streamLiveButton_->setIcon(QIcon(liveDot()));
    streamLiveButton_->setIconSize(QSize(10, 10));
    liveButtonOpacity_ = new QGraphicsOpacityEffect(streamLiveButton_);
    streamLiveButton_->setGraphicsEffect(liveButtonOpacity_);
    liveButtonPulse_ = new QPropertyAnimation(liveButtonOpacity_, "opacity", &window);
    liveButtonPulse_->setDuration(1500);
    // Loops without end until stopped. The first and last keys are both 0.5, so opacity rises to
    // 1.0 at 750 ms and falls back without a jump between rounds.
    liveButtonPulse_->setLoopCount(-1);
    liveButtonPulse_->setEasingCurve(QEasingCurve::InOutSine);
    liveButtonPulse_->setKeyValueAt(0, 0.5);
    liveButtonPulse_->setKeyValueAt(0.5, 1.0);
    liveButtonPulse_->setKeyValueAt(1, 0.5);
    connect(streamLiveButton_, &QPushButton::clicked, this, &PreviewOverlays::liveButtonClicked);
    streamLiveButton_->hide();
}

PreviewOverlays::~PreviewOverlays() = default;

void PreviewOverlays::adoptFloatingLabels() {
    for (QWidget* floating :
         {static_cast<QWidget*>(ui_.fpsLabel), static_cast<QWidget*>(ui_.label16_9)}) {
        // A label that has already moved is skipped, so a repeated call changes nothing.
        if (overlayWindow_->isAncestorOf(floating)) {
            continue;
        }
        // Taken before the move, while the label is still inside the preview window, as mapTo
        // requires. The overlay covers the same rectangle, so the position holds there unchanged.
        const QPoint position = floating->mapTo(&window_, QPoint(0, 0));
        // setParent hides a widget, so its state is read first. isHidden tells the label's own
        // setting, whereas isVisible would also be false just because the window is not shown.
        const bool hidden = floating->isHidden();
        floating->setAttribute(Qt::WA_NativeWindow, false);
        floating->setParent(overlayWindow_);
        floating->setAttribute(Qt::WA_NativeWindow, false);
        floating->setAttribute(Qt::WA_TransparentForMouseEvents);
        floating->move(position);
        floating->setHidden(hidden);
    }
}

void PreviewOverlays::setWindowBlocked(bool blocked) {
    windowBlocked_ = blocked;
    if (blocked) {
        overlayWindow_->hide();
    } else {
        // The rules are checked when the timer fires, not now: if the window is blocked again by
        // then, the overlay stays hidden. With this object as context, the call is dropped if the
        // object is gone.
        QTimer::singleShot(0, this, [this] { updateOverlayVisibility(); });
    }
}

void PreviewOverlays::syncOverlayGeometry() {
    if (overlayWindow_ == nullptr) {
        return;
    }
    // The overlay is a top-level window, so it needs global coordinates. The rectangle is the
    // preview's client area, without any system frame.
    const QRect target(window_.mapToGlobal(QPoint(0, 0)), window_.size());
    if (overlayWindow_->geometry() != target) {
        overlayWindow_->setGeometry(target);
    }
}

void PreviewOverlays::updateOverlayVisibility() {
    if (overlayWindow_ == nullptr) {
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    // Only an application-modal dialog counts here; a window-modal one hides the overlay through
    // windowBlocked_ alone.
    const bool appModal = modal != nullptr && modal->windowModality() == Qt::ApplicationModal;
    if (windowBlocked_ || appModal || !window_.isVisible() || window_.isMinimized()) {
        overlayWindow_->hide();
    } else if (overlayWindow_->isHidden()) {
        // Shown and raised only when it was hidden, so repeated calls do not restack the windows.
        overlayWindow_->show();
        overlayWindow_->raise();
    }
}

void PreviewOverlays::placeSpinner() {
    if (spinnerLabel_ == nullptr || overlayWindow_ == nullptr) {
        return;
    }
    // The overlay must be in place first, because the mapping below depends on its position.
    syncOverlayGeometry();
    const media::OzraScreenCastWidget& view = *ui_.dx11Widget;
    const int side = spinnerSide(view.size());
    const QPoint origin = overlayWindow_->mapFromGlobal(view.mapToGlobal(QPoint(0, 0)));
    // Centres the square on the picture: with a 640 x 360 view and a side of 60 the offsets are
    // 290 and 150. For a view smaller than the side they stop at 0, so the spinner starts at the
    // view's corner.
    const QRect r(origin.x() + std::max((view.width() - side) / 2, 0),
                  origin.y() + std::max((view.height() - side) / 2, 0), side, side);
    if (spinnerLabel_->geometry() != r) {
        spinnerLabel_->setGeometry(r);
    }
}

void PreviewOverlays::layoutOverlays() {
    syncOverlayGeometry();
    if (overlayWindow_ == nullptr) {
        return;
    }
    const QSize size = window_.size();
    // Finds the notice by the name showStreamModeLockedNotice gives it, and nothing before its
    // first use; the name must stay the same in both places.
    if (auto* notice =
            overlayWindow_->findChild<QLabel*>(QStringLiteral("streamModeLockedNotice"))) {
        // The width limit goes first, since the text wraps within it and the height from
        // adjustSize depends on the wrapping.
        notice->setMaximumWidth(noticeMaximumWidth(size.width()));
        notice->adjustSize();
        notice->setGeometry(noticeRect(size, notice->sizeHint(), -1, 12));
    }
    if (statusOverlayLabel_ != nullptr) {
        statusOverlayLabel_->setMaximumWidth(noticeMaximumWidth(size.width()));
        statusOverlayLabel_->adjustSize();
        statusOverlayLabel_->setGeometry(noticeRect(size, statusOverlayLabel_->sizeHint(), 24, 0));
    }
    placeSpinner();
    if (streamLiveButton_ != nullptr && ui_.widget != nullptr) {
        const int x = ui_.micVolumeLabel != nullptr ? leftToRightX(ui_.micVolumeLabel)
                                                    : ui_.widget->width() - 178;
        // The 21-pixel button ends where the microphone label begins: for a label at x 462 it
        // takes x 441. It follows that label in both modes, and in a very narrow window it stops
        // at 0.
        streamLiveButton_->setGeometry(std::max(x - 21, 0), 7, 21, 21);
        streamLiveButton_->raise();
    }
    // Everything above is placed in left-to-right terms; a right-to-left
    // language mirrors the window's title bar, playback bar and list, and
    // the overlay's labels.
    layOutForDirection(&window_);
    layOutForDirection(overlayWindow_);
}

void PreviewOverlays::showStreamModeLockedNotice() {
    auto* notice = overlayWindow_->findChild<QLabel*>(QStringLiteral("streamModeLockedNotice"));
    // The cast gives null for a missing notice too, so the first call falls into the building
    // branch and later calls reuse that label.
    auto* rounded = qobject_cast<RoundedStatusOverlayLabel*>(notice);
    if (rounded == nullptr) {
        rounded = new RoundedStatusOverlayLabel(overlayWindow_);
        rounded->setObjectName(QStringLiteral("streamModeLockedNotice"));
        rounded->setAlignment(Qt::AlignCenter);
        rounded->setAttribute(Qt::WA_NoSystemBackground);
        rounded->setAttribute(Qt::WA_TransparentForMouseEvents);
        rounded->setWordWrap(true);
        QFont font = rounded->font();
        font.setPixelSize(13);
        font.setWeight(QFont::Medium);
        rounded->setFont(font);
        // A child of the label, so that it is freed with it and can be found again by name on
        // later calls.
        auto* timer = new QTimer(rounded);
        timer->setObjectName(QStringLiteral("streamModeLockedNoticeTimer"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, rounded, &QWidget::hide);
    }
    rounded->setText(teskarText("推流中，无法执行此操作。"));
    rounded->setBackgroundColor(QColor(211, 126, 24, 235));
    syncOverlayGeometry();
    const int maxWidth = noticeMaximumWidth(window_.width());
    rounded->setMaximumWidth(maxWidth);
    rounded->adjustSize();
    // Takes the text's width on one line plus 28 pixels, up to the limit: with a limit of 300, a
    // text of 180 gives 208, while one of 400 gives 300 and wraps.
    const int noticeWidth =
        std::min(QFontMetrics(rounded->font()).horizontalAdvance(rounded->text()) + 28, maxWidth);
    const QRect r =
        noticeRect(window_.size(), QSize(noticeWidth, rounded->sizeHint().height()), -1, 12);
    rounded->setGeometry(r);
    // May leave the overlay hidden, for instance behind a modal dialog. The notice then appears
    // only if the overlay returns before its time is up.
    updateOverlayVisibility();
    rounded->show();
    rounded->raise();
    if (auto* timer = rounded->findChild<QTimer*>(QStringLiteral("streamModeLockedNoticeTimer"))) {
        // Starting a running timer restarts it, so each further call gives the notice a full 3000
        // ms again.
        timer->start(3000);
    }
}

}  // namespace preview
