// The preview window's two modes on a real window, on a 1920 x 1080 screen
// (the offscreen platform with a screen of that size): the worked sizes of
// the restored normal window and of the maximised layouts, the mode
// switches (buttons, double click, Escape), and the event filter's
// thresholds for showing the title bar in maximised mode and the playback
// bar of local media.
#include <memory>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "localmedia/player/LocalPlaybackValues.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/OutputGeometry.h"
#include "preview/cameraWidget.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/modes/WindowModes.h"
#include "receivers/castsource/CastSession.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/ozradragablewidget.h"

namespace {

using receivers::CastSourceKind;

// The application on an offscreen screen of 1920 x 1080 at (0, 0). It
// lives until the process ends: destroying it among the static
// destructors would outlive the widgets' own statics.
void ensureApplication() {
    static QApplication* app = [] {
        // The platform reads the file while the application is built.
        QTemporaryDir folder;
        const QString config = folder.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920,
                     "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        }
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
        static int argc = 1;
        static char name[] = "preview-window-modes-test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

class PreviewWindowModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        receivers::currentCastSource.store(CastSourceKind::AppleCable);
        window_ = std::make_unique<cameraWidget>();
        window_->move(100, 80);
        window_->show();
    }
    void TearDown() override {
        window_.reset();
        media::landscapeCrop16x9Enabled.store(false);
        media::portraitCrop16x9Enabled.store(false);
        localmedia::previewWindowMaximized.store(false);
        receivers::currentCastSource.store(CastSourceKind::None);
    }

    // The geometry a source's first frame brings (the picture known).
    void castSource(int width, int height) {
        media::SourceGeometry g;
        g.sourceWidth = width;
        g.sourceHeight = height;
        g.highWidth = width;
        g.highHeight = height;
        view().applyDecoderGeometry(g, width > height, true);
    }
    media::OzraScreenCastWidget& view() { return *window_->castView(); }
    Ui_cameraWidget& form() { return window_->form(); }

    std::unique_ptr<cameraWidget> window_;
};

TEST_F(PreviewWindowModesTest, RestoredNormalWindow) {
    struct Case {
        int width;
        int height;
        int rotation;
        bool landscapeCrop;
        QRect view;
        QSize window;
    };
    const Case cases[] = {
        {2400, 1080, 0, false, {0, 35, 666, 300}, {666, 335}},
        {2400, 1080, 0, true, {0, 35, 533, 300}, {533, 335}},
        {2400, 1080, 90, false, {0, 35, 300, 666}, {300, 701}},
        {2400, 1080, 180, false, {0, 35, 666, 300}, {666, 335}},
        {1080, 2400, 0, false, {0, 35, 300, 666}, {300, 701}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.rotation
                                        << (c.landscapeCrop ? " cropped" : ""));
        castSource(c.width, c.height);
        view().rotation = c.rotation;
        media::landscapeCrop16x9Enabled.store(c.landscapeCrop);
        const QPoint stored = window_->windowModes().normalGeometry().topLeft();
        window_->changeWindowSize(-1, -1, false);
        EXPECT_EQ(view().geometry(), c.view);
        EXPECT_EQ(window_->size(), c.window);
        EXPECT_EQ(window_->pos(), stored);
        EXPECT_FALSE(form().widget->isHidden());
        EXPECT_EQ(form().closeBtn->geometry(), QRect(c.window.width() - 28, 5, 25, 25));
        EXPECT_EQ(form().micVolumeLabel->geometry(), QRect(c.window.width() - 178, 5, 25, 25));
    }
}

TEST_F(PreviewWindowModesTest, MaximisedLayoutsOnTheScreen) {
    struct Case {
        int width;
        int height;
        bool crop;
        int code;
        int rotation;
        QRect view;
    };
    const Case cases[] = {
        {1080, 2400, false, 0, 0, {717, 0, 486, 1080}},    // the mode switch
        {1080, 2400, true, 0, 0, {656, 0, 607, 1080}},     // portrait crop on
        {1080, 2400, false, -6, 0, {717, 0, 486, 1080}},   // a new local-media frame
        {2400, 1080, false, 0, 0, {0, 108, 1920, 864}},    // landscape fit
        {2400, 1080, true, -3, 0, {0, 0, 1920, 1080}},     // crop toggled: 16:9
        {2400, 1080, false, -5, 90, {717, 0, 486, 1080}},  // rotated to portrait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " code " << c.code);
        castSource(c.width, c.height);
        view().rotation = c.rotation;
        (c.width > c.height ? media::landscapeCrop16x9Enabled : media::portraitCrop16x9Enabled)
            .store(c.crop);
        window_->changeWindowSize(0, c.code, false);
        EXPECT_EQ(view().geometry(), c.view);
        EXPECT_EQ(window_->geometry(), QRect(0, 0, 1920, 1080));
        EXPECT_EQ(form().closeBtn->geometry(), QRect(1920 - 28, 5, 25, 25));
        EXPECT_EQ(form().normalBtn->geometry(), QRect(1920 - 53, 5, 25, 25));
        EXPECT_EQ(form().volumeLabel->geometry(), QRect(1920 - 103, 5, 25, 25));
        EXPECT_TRUE(form().widget->isHidden());
        EXPECT_TRUE(form().castSubFuncBtn->isHidden());
        EXPECT_TRUE(form().pinTopBtn->isHidden());
        media::landscapeCrop16x9Enabled.store(false);
        media::portraitCrop16x9Enabled.store(false);
    }
    // Reset at 180 keeps the picture where it is and turns it upright.
    castSource(1080, 2400);
    window_->changeWindowSize(0, 0, false);
    const QRect before = view().geometry();
    view().rotation = 180;
    window_->changeWindowSize(0, -4, true);
    EXPECT_EQ(view().geometry(), before);
    EXPECT_EQ(view().rotation, 0);
}

TEST_F(PreviewWindowModesTest, ModeSwitchesAndEscape) {
    // Before the first frame nothing maximises the window.
    const QRect first = window_->geometry();
    window_->onDoubleClick();
    form().maxBtn->click();
    EXPECT_FALSE(window_->maxMode());
    EXPECT_EQ(window_->geometry(), first);

    castSource(1080, 2400);
    window_->changeWindowSize(300, 666, false);
    const QRect normal = window_->geometry();
    std::vector<bool> announced;
    QObject::connect(window_.get(), &cameraWidget::notifyMaxStateSig,
                     [&](bool on) { announced.push_back(on); });
    // Escape in normal mode does nothing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &escape);
    EXPECT_EQ(window_->geometry(), normal);

    form().maxBtn->click();
    EXPECT_TRUE(window_->maxMode());
    EXPECT_TRUE(localmedia::previewWindowMaximized.load());
    EXPECT_EQ(window_->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(form().maxBtn->isHidden());
    EXPECT_FALSE(form().normalBtn->isHidden());
    // Escape restores exactly like the normal button.
    QCoreApplication::sendEvent(window_.get(), &escape);
    EXPECT_FALSE(window_->maxMode());
    EXPECT_EQ(window_->geometry(), normal);
    EXPECT_FALSE(form().widget->isHidden());
    EXPECT_FALSE(form().castSubFuncBtn->isHidden());
    EXPECT_TRUE(form().normalBtn->isHidden());
    // The double click toggles both ways.
    window_->onDoubleClick();
    EXPECT_TRUE(window_->maxMode());
    window_->onDoubleClick();
    EXPECT_FALSE(window_->maxMode());
    EXPECT_EQ(window_->geometry(), normal);
    EXPECT_EQ(announced, (std::vector<bool>{true, false, true, false}));
}

// The pointer at height y of the window, as a move over it reports.
void pointAt(cameraWidget& window, int y) {
    QCursor::setPos(window.mapToGlobal(QPoint(40, y)));
    const QPointF local(40, y);
    QMouseEvent move(QEvent::MouseMove, local, window.mapToGlobal(local), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
}

TEST_F(PreviewWindowModesTest, PointerRevealsTheTitleBarAndThePlaybackBar) {
    castSource(1080, 2400);
    form().maxBtn->click();
    ASSERT_TRUE(window_->maxMode());
    struct Case {
        int y;
        bool titleBar;
    };
    for (const Case c : {Case{100, false}, Case{0, true}, Case{34, true}, Case{35, false},
                         Case{17, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.y);
        pointAt(*window_, c.y);
        EXPECT_EQ(!form().widget->isHidden(), c.titleBar);
    }
    form().normalBtn->click();

    receivers::currentCastSource.store(CastSourceKind::LocalMedia);
    window_->changeWindowSize(300, 666, false);
    const int h = window_->height();
    struct BarCase {
        int y;
        bool bar;
    };
    for (const BarCase c : {BarCase{h - 51, false}, BarCase{h - 50, true}, BarCase{h - 1, true},
                            BarCase{h, false}, BarCase{10, false}}) {
        SCOPED_TRACE(c.y);
        pointAt(*window_, c.y);
        EXPECT_EQ(!form().localFilevVideoPlayInfoWidget->isHidden(), c.bar);
    }
    // The title bar of normal mode stays whatever the pointer does.
    EXPECT_FALSE(form().widget->isHidden());
}

}  // namespace
