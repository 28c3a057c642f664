/*
 * Checks that windows can be kept on top and released again, both through the real Qt layer and
 * through a recording double. The tests share one QApplication on Qt's offscreen platform, so no
 * display is needed. The double is installed as the process-wide layer by pointer and has to be
 * taken out again before it goes out of scope.
 */
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/window/WindowLayer.h"

namespace {

// QApplication keeps references to argc and argv, so both are static. The object is created on
// first use and never deleted, and the platform has to be chosen before its constructor loads the
// plugin.
QApplication& app() {
    static int argc = 1;
    static char name[] = "window-layer-test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

// Keep-on-top switched on and off again, on a window not yet shown and on a
// shown one: the widget's flags and the native window's follow, and a shown
// window stays shown with its geometry (no hide and re-show).
TEST(WindowLayer, QtLayerSetsAndClearsTheStayOnTopHint) {
    app();
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        QWidget window;
        window.setGeometry(40, 50, 300, 200);
        if (shown) {
            window.show();
        }
        platform::QtWindowLayer layer;
        const QRect before = window.geometry();
        // The last step sets the hint again after it was cleared, so a layer that works only once
        // would fail here.
        for (const bool onTop : {true, false, true}) {
            ASSERT_TRUE(layer.setKeptOnTop(window, onTop));
            EXPECT_EQ(layer.isKeptOnTop(window), onTop);
            EXPECT_EQ(window.isVisible(), shown);
            EXPECT_EQ(window.geometry(), before);
            // A widget that was never shown need not have a native window yet, so its handle is
            // examined only in the shown case.
            if (shown) {
                ASSERT_NE(window.windowHandle(), nullptr);
                EXPECT_EQ(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            }
        }
    }
}

TEST(WindowLayer, ChildWidgetsAreRefused) {
    app();
    QWidget window;
    // Owned by its parent and deleted with it at the end of the test.
    auto* child = new QWidget(&window);
    platform::QtWindowLayer real;
    platform::RecordingWindowLayer recording;
    EXPECT_FALSE(real.setKeptOnTop(*child, true));
    EXPECT_FALSE(recording.setKeptOnTop(*child, true));
    // A refused request must leave no trace, or tests that count requests would see one that had
    // no effect.
    EXPECT_TRUE(recording.requests().empty());
}

TEST(WindowLayer, InstalledDoubleRecordsAndIsRemovedAgain) {
    app();
    QWidget window;
    platform::RecordingWindowLayer recording;
    platform::installWindowLayer(&recording);
    EXPECT_EQ(&platform::windowLayer(), &recording);
    platform::windowLayer().setKeptOnTop(window, true);
    platform::windowLayer().setKeptOnTop(window, false);
    ASSERT_EQ(recording.requests().size(), 2U);
    EXPECT_TRUE(recording.requests()[0].onTop);
    EXPECT_FALSE(recording.isKeptOnTop(window));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // recording lives on the stack, so the global pointer to it must be gone before this function
    // returns.
    platform::installWindowLayer(nullptr);
    EXPECT_NE(&platform::windowLayer(), &recording);
}

}  // namespace
