/*
 * Drives the small custom widgets with synthetic events and checks the signals, state, geometry
 * and painted pixels that result. Events go straight to a widget through QTest or sendEvent, so a
 * reaction without a timer can be checked on the next line, while animations and delays are
 * awaited with waitUntil. Each test makes sure the shared application exists before it creates a
 * widget. Tests of widgets that use the process-wide hub hold a HubScope for their whole length.
 */
#include <memory>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "media/session/SessionFlags.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/ClickableWidget.h"
#include "ui/kit/CustomProgressBar.h"
#include "ui/kit/CustomToolTip.h"
#include "ui/kit/HoverWidget.h"
#include "ui/kit/ImageButton.h"
#include "ui/kit/OzraBorderWidget.h"
#include "ui/kit/RoundPixmap.h"
#include "ui/kit/ScaledLabel.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TextFitting.h"
#include "ui/kit/TogglerButton.h"
#include "ui/kit/ToolTipFilter.h"
#include "ui/kit/VCamSwitcherLabel.h"
#include "ui/kit/roundbutton.h"
#include "ui/tests/UiTestApp.h"

namespace {

using uitest::waitUntil;

// Which widgets emit clicked() for a release of which button.
TEST(WidgetKit, ClickSignalsFollowTheReleasedButton) {
    uitest::app();
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        bool leftClicks;
        bool rightClicks;
    };
    const Case cases[] = {
        {"ClickableLabel", [] { return new ClickableLabel; }, true, false},
        {"ScaledLabel", [] { return new ScaledLabel; }, true, false},
        {"ClickableWidget", [] { return new ClickableWidget; }, true, true},
        {"HoverWidget", [] { return new HoverWidget; }, true, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> widget(c.make());
        widget->resize(60, 30);
        // The string form of the signal is needed here: the widgets are held as plain QWidget
        // pointers, and QWidget has no clicked() to take the address of.
        QSignalSpy clicks(widget.get(), SIGNAL(clicked()));
        // A release without a press before it is enough, so the signal hangs on the release alone.
        QTest::mouseRelease(widget.get(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(clicks.count(), c.leftClicks ? 1 : 0) << c.name;
        clicks.clear();
        QTest::mouseRelease(widget.get(), Qt::RightButton, {}, QPoint(10, 10));
        EXPECT_EQ(clicks.count(), c.rightClicks ? 1 : 0) << c.name;
    }
}

// Clicks left of x = 25 switch the camera, the rest changes the resolution;
// the tooltip's camera zone reaches to x = 29 and follows the camera state.
TEST(WidgetKit, CameraSwitchLabelZones) {
    uitest::app();
    VCamSwitcherLabel label;
    label.resize(100, 24);
    QSignalSpy camera(&label, &VCamSwitcherLabel::vcamSwitcherClicked);
    QSignalSpy resolution(&label, &VCamSwitcherLabel::changeResolutionClicked);
    struct Click {
        int x;
        int camera;
        int resolution;
    };
    // 24 and 25 are the two sides of the border between the zones.
    for (const Click& c : {Click{0, 1, 0}, Click{24, 1, 0}, Click{25, 0, 1}, Click{74, 0, 1}}) {
        camera.clear();
        resolution.clear();
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(c.x, 5));
        EXPECT_EQ(camera.count(), c.camera) << c.x;
        EXPECT_EQ(resolution.count(), c.resolution) << c.x;
    }
    // The last round of the loop left one resolution click in the spies, so a sum of 1 means that
    // the right button added nothing.
    QTest::mouseRelease(&label, Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_EQ(camera.count() + resolution.count(), 1);

    // The flag is process-wide, so it is put into a known state here and put back at the end for
    // the tests that follow.
    media::virtualCameraEnabled.store(false);
    struct Move {
        int x;
        bool cameraOn;
        QString tip;
    };
    // The order matters, because the label keeps its tooltip between moves. 27 and 29 lie in the
    // same zone but differ in camera state, 29 and 30 are the two sides of the border, and 80 must
    // keep the text set at 60.
    const Move moves[] = {
        {27, false, QStringLiteral("相机已关闭")},
        {29, true, QStringLiteral("相机已开启")},  // switched since: rewritten
        {30, true, QStringLiteral("切换清晰度")},
        {60, false, QStringLiteral("切换清晰度")},
        {80, false, QStringLiteral("切换清晰度")},  // outside both zones
        {5, false, QStringLiteral("相机已关闭")},
    };
    for (const Move& m : moves) {
        media::virtualCameraEnabled.store(m.cameraOn);
        // No button is held, so Qt delivers this move only to a widget with mouse tracking turned
        // on.
        QMouseEvent move(QEvent::MouseMove, QPointF(m.x, 5), label.mapToGlobal(QPointF(m.x, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&label, &move);
        EXPECT_EQ(label.toolTip(), m.tip) << m.x;
    }
    media::virtualCameraEnabled.store(false);
}

TEST(WidgetKit, ImageButtonFallsBackToItsNormalPicture) {
    uitest::app();
    ImageButton button;
    button.normalPixmap = QPixmap(4, 4);
    button.normalPixmap.fill(Qt::red);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.hovered);
    // Copies of a pixmap share its cache key, so equal keys mean that the very same picture is
    // shown.
    EXPECT_EQ(button.shownPixmap().cacheKey(), button.normalPixmap.cacheKey());
    // The button is still hovered, so the new picture must count without another enter event. It
    // stays unfilled because only its key is compared.
    button.hoverPixmap = QPixmap(4, 4);
    EXPECT_EQ(button.shownPixmap().cacheKey(), button.hoverPixmap.cacheKey());
}

TEST(WidgetKit, RoundButtonWithoutPicturePaintsNothing) {
    uitest::app();
    roundbutton button;
    button.resize(20, 20);
    button.setText(QStringLiteral("x"));
    QImage blank(20, 20, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    QImage painted = blank;
    // Leaving out DrawWindowBackground keeps the widget's background off the image, so what
    // appears there comes from the button's own painting.
    button.render(&painted, {}, {}, QWidget::DrawChildren);
    EXPECT_EQ(painted, blank);
    button.pixmap = QPixmap(40, 40);
    button.pixmap.fill(Qt::blue);
    button.diameter = 20;
    button.hasPixmap = true;
    button.render(&painted, {}, {}, QWidget::DrawChildren);
    // With a diameter of 20 the centre is near (10, 10) and the radius is 10; the corner lies
    // about 14 away and must stay clear.
    EXPECT_EQ(painted.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(painted.pixelColor(0, 0).alpha(), 0);  // outside the circle
}

TEST(WidgetKit, RoundPixmapOfAnUnreadablePathIsTransparent) {
    uitest::app();
    const QImage round = makeRoundPixmap(QStringLiteral("/nonexistent.png"), 16).toImage();
    EXPECT_EQ(round.size(), QSize(16, 16));
    // The centre is the telling pixel, since a corner would be transparent even around a loaded
    // picture.
    EXPECT_EQ(round.pixelColor(8, 8).alpha(), 0);
}

// Frameless windows move with a left-button drag only.
TEST(WidgetKit, BorderWidgetDragsWithTheLeftButtonOnly) {
    uitest::app();
    OzraBorderWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(100, 80);
    window.move(200, 200);
    window.show();
    // Read back after show(), because the platform may place the window elsewhere than asked.
    const QPoint start = window.pos();
    // Takes global positions and works out the local one from where the window is at that moment,
    // so a sequence stays right after the window has moved.
    auto send = [&window](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                          QPoint global) {
        QMouseEvent event(type, QPointF(window.mapFromGlobal(global)), QPointF(global), button,
                          held, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    };
    const QPoint grab = window.frameGeometry().topLeft() + QPoint(20, 20);
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, grab);
    send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, grab + QPoint(30, 10));
    EXPECT_EQ(window.pos(), start);
    // The same gesture as before with the other button: a pointer path of (30, 10) must shift the
    // window by exactly that much.
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grab);
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grab + QPoint(30, 10));
    EXPECT_EQ(window.pos(), start + QPoint(30, 10));
}

// The switch's press flips it and reports to the hub; setOn does not.
TEST(WidgetKit, SwitchReportsUserPressesToTheHub) {
    // The hub has to be in place before the switch is pressed, and scope outlives the switch
    // because it is declared first.
    uitest::HubScope scope;
    TogglerButton toggle;
    toggle.resize(40, 20);
    QSignalSpy toggled(&toggle, &TogglerButton::toggled);
    QSignalSpy hub(&scope.hub, &OzraIntermidate::udtOnOffVcamLabelSig);
    QTest::mousePress(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isOn());
    // Stops the test on a missing report, since first() must not be called on an empty list.
    ASSERT_EQ(hub.count(), 1);
    EXPECT_TRUE(hub.first().first().toBool());
    toggle.setOn(false);
    // One toggled() from the press and one from setOn; the hub's count stays at the single user
    // press.
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(hub.count(), 1);
    // The knob's position is animated, so it reaches 0 some time after isOn() has changed.
    ASSERT_TRUE(waitUntil([&] { return toggle.progressValue() == 0.0; }));
}

// setSmoothValue glides the painted value to the target; QProgressBar's own
// value stays where it was.
TEST(WidgetKit, ProgressBarGlidesToItsNewValue) {
    uitest::app();
    CustomProgressBar bar;
    bar.resize(204, 16);
    bar.setAnimatedValue(20);
    bar.setSmoothValue(50);
    QList<int> seen;
    // The condition also records the value on each poll, which gives the samples for the range
    // check below.
    ASSERT_TRUE(waitUntil([&] {
        seen.append(bar.animatedValue());
        return bar.animatedValue() == 50;
    }));
    // The glide may neither start below the old value nor overshoot the new one.
    for (int v : seen) {
        EXPECT_GE(v, 20);
        EXPECT_LE(v, 50);
    }
    EXPECT_NE(bar.value(), 50);
    // The filled part covers half of the groove once the glide ended.
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bar.render(&image);
    // Half of 204 pixels is 102, so x = 90 lies in the filled part and x = 150 in the empty
    // groove.
    EXPECT_NE(image.pixelColor(90, 8), QColor(230, 230, 230));
    EXPECT_EQ(image.pixelColor(150, 8), QColor(230, 230, 230));
    // In a right-to-left language it fills from the right end.
    bar.setLayoutDirection(Qt::RightToLeft);
    // render() paints over what is there, so the picture of the first direction has to be wiped.
    image.fill(Qt::transparent);
    bar.render(&image);
    // Mirrored, the filled half runs from about 102 to the right edge: 50 is empty, 110 and 190
    // are filled.
    EXPECT_EQ(image.pixelColor(50, 8), QColor(230, 230, 230));
    EXPECT_NE(image.pixelColor(110, 8), QColor(230, 230, 230));
    EXPECT_NE(image.pixelColor(190, 8), QColor(230, 230, 230));
}

TEST(WidgetKit, CloseButtonTurnsRedWhileHovered) {
    uitest::app();
    SwitchBgImgBtn button;
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    // Checks which picture is chosen, not its colour.
    EXPECT_TRUE(button.showsHoverPicture());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.showsHoverPicture());
}

// A short text shrinks the label to one line; a long one wraps inside the
// box and is cut at its height.
TEST(WidgetKit, LabelFitsItsTextInsideTheBox) {
    uitest::app();
    QLabel label;
    // Starts smaller than the text, so the sizes checked below must come from the fitting.
    label.resize(10, 10);
    label.setText(QStringLiteral("Got it"));
    fitLabelToText(&label, 200, 80, false);
    EXPECT_LT(label.width(), 200);
    EXPECT_EQ(label.height(), QFontMetrics(label.font()).height());
    EXPECT_FALSE(label.wordWrap());
    // The runs of 40 letters offer no space to break at, and the label must still stay within 200
    // pixels.
    label.setText(QString(40, QLatin1Char('w')) + QStringLiteral(" ") +
                  QString(40, QLatin1Char('w')) + QStringLiteral(" more words here"));
    fitLabelToText(&label, 200, 80, false);
    EXPECT_LE(label.width(), 200);
    EXPECT_TRUE(label.wordWrap());
    EXPECT_GT(label.height(), QFontMetrics(label.font()).height());
    label.setText(
        QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z ").repeated(8));
    // 208 single letters need more lines than 80 pixels can hold, so the height stops at the
    // limit.
    fitLabelToText(&label, 200, 80, false);
    EXPECT_EQ(label.height(), 80);
    const QSize before = label.size();
    // An empty text leaves the label at the size of the previous fit.
    label.setText(QString());
    fitLabelToText(&label, 200, 80, false);
    EXPECT_EQ(label.size(), before);
}

// The tooltip opens only after the pointer stayed 50 ms, never when it left
// before; near the bottom-right corner it opens above and left of the cursor.
TEST(WidgetKit, TooltipWaitsAndStaysOnTheScreen) {
    uitest::HubScope scope;
    ToolTipFilter::installOnApplication();
    ToolTipFilter::installOnApplication();
    ASSERT_TRUE(ToolTipFilter::isInstalled());
    QWidget target;
    target.setToolTip(QStringLiteral("tip text"));
    // Not shown: the platform's own enter events would mix with the test's.
    target.resize(50, 50);
    // The tooltip window is one shared instance, so it is hidden first in case it is still open
    // from earlier use.
    CustomToolTip* tip = CustomToolTip::instance();
    tip->hideTip();

    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // No event loop runs between enter and leave, so the delay cannot run out in between.
    QApplication::sendEvent(&target, &enter);
    QApplication::sendEvent(&target, &leave);
    // A later timer that runs after the 50 ms one would have fired.
    bool later = false;
    // Four times the delay, 200 ms, leaves a wrongly kept timer ample time to show itself.
    QTimer::singleShot(ToolTipFilter::kShowDelayMs * 4, [&later] { later = true; });
    ASSERT_TRUE(waitUntil([&] { return later; }));
    EXPECT_FALSE(tip->isVisible());

    // Qt's own tooltip event is swallowed.
    QHelpEvent qtTip(QEvent::ToolTip, QPoint(5, 5), target.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&target, &qtTip);
    EXPECT_FALSE(QToolTip::isVisible());
    QApplication::sendEvent(&target, &enter);
    ASSERT_TRUE(waitUntil([&] { return tip->isVisible(); }));
    EXPECT_EQ(tip->shownText(), QStringLiteral("tip text"));
    // Leaving hides the tooltip at once, without a turn of the event loop.
    QApplication::sendEvent(&target, &leave);
    EXPECT_FALSE(tip->isVisible());

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->geometry();
    // Two pixels from the screen's corner there is no room below or to the right of the cursor,
    // which forces the other placement. showTip is called directly, so no delay applies.
    const QPoint corner = area.bottomRight() - QPoint(2, 2);
    tip->showTip(QStringLiteral("a tooltip near the corner"), &target, corner);
    EXPECT_LE(tip->geometry().right(), area.right());
    EXPECT_LT(tip->y(), corner.y());
    EXPECT_LT(tip->x(), corner.x());
    tip->hideTip();
}

}  // namespace
