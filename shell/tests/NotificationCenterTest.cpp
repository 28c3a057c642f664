#include <memory>

#include <QWidget>
#include <gtest/gtest.h>

#include "preview/cameraWidget.h"
#include "shell/NotificationCenter.h"
#include "shell/hub/ProcessValues.h"
#include "shell/tests/TestApp.h"
#include "ui/dialogs/TestDialog.h"
#include "ui/dialogs/ZivaVuvoDialog.h"
#include "ui/dialogs/testNotification.h"

namespace {

using shell::testing::testApp;
using shell::testing::waitUntil;

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        mainWindow_ = std::make_unique<QWidget>();
        mainWindow_->resize(400, 300);
        center_ = std::make_unique<shell::NotificationCenter>(
            *mainWindow_, [this] { return shutdownRequested_; });
    }
    void TearDown() override {
        center_.reset();
        setPreviewWindow(nullptr);
        preview_.reset();
        mainWindow_.reset();
    }
    // Closes the open notice and waits until the next one (if any) is up.
    void closeShown() {
        testNotification* shown = center_->shownNotification();
        ASSERT_NE(shown, nullptr);
        shown->close();
        ASSERT_TRUE(waitUntil([&] { return center_->shownNotification() != shown; }));
        QCoreApplication::processEvents();
    }
    int shownCode() const {
        return center_->shownNotification() ? center_->shownNotification()->msgCode() : -1;
    }
    int openNoticeCount() const {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<testNotification*>(w) != nullptr && w->isVisible()) {
                ++count;
            }
        }
        return count;
    }

    bool shutdownRequested_ = false;
    std::unique_ptr<QWidget> mainWindow_;
    std::unique_ptr<cameraWidget> preview_;
    std::unique_ptr<shell::NotificationCenter> center_;
};

TEST_F(NotificationCenterTest, HiddenWindowQueuesOnceThenShowsOneAtATime) {
    // Main window hidden (in the tray): requests wait, duplicates dropped.
    center_->onPopupNotification(kMsgDeviceDisconnected);
    center_->onPopupNotification(kMsgDeviceDisconnected);
    center_->onPopupNotification(kMsgConnectTimeout);
    EXPECT_EQ(center_->queuedCount(), 2);
    EXPECT_EQ(center_->shownNotification(), nullptr);

    // Showing the window does not by itself resume the queue, nor does a
    // duplicate request; a new request does.
    mainWindow_->show();
    center_->onPopupNotification(kMsgDeviceDisconnected);
    EXPECT_EQ(center_->shownNotification(), nullptr);
    center_->onPopupNotification(kMsgNoScreenSize);
    EXPECT_EQ(shownCode(), kMsgDeviceDisconnected);
    EXPECT_EQ(center_->queuedCount(), 2);
    EXPECT_EQ(openNoticeCount(), 1);

    // The code that is open, and a code that waits, are both dropped.
    center_->onPopupNotification(kMsgDeviceDisconnected);
    center_->onPopupNotification(kMsgConnectTimeout);
    EXPECT_EQ(center_->queuedCount(), 2);

    closeShown();
    EXPECT_EQ(shownCode(), kMsgConnectTimeout);
    EXPECT_EQ(center_->queuedCount(), 1);
    EXPECT_EQ(openNoticeCount(), 1);
    closeShown();
    EXPECT_EQ(shownCode(), kMsgNoScreenSize);
    closeShown();
    EXPECT_EQ(center_->shownNotification(), nullptr);

    // Once closed, the same code shows again.
    center_->onPopupNotification(kMsgDeviceDisconnected);
    EXPECT_EQ(shownCode(), kMsgDeviceDisconnected);
}

TEST_F(NotificationCenterTest, SameCodeForOtherWindowQueuesAndDestroyedAnchorIsDropped) {
    mainWindow_->show();
    preview_ = std::make_unique<cameraWidget>();
    setPreviewWindow(preview_.get());
    center_->onPopupNotification(kMsgNoAudioOutput);  // anchored to the main window
    ASSERT_EQ(shownCode(), kMsgNoAudioOutput);

    preview_->show();
    center_->onPopupNotification(kMsgNoAudioOutput);  // anchored to the preview window
    center_->onPopupNotification(kMsgFileNotSupported);
    EXPECT_EQ(center_->queuedCount(), 2);

    // The cast ends: the preview window goes, its entries are dropped.
    setPreviewWindow(nullptr);
    preview_.reset();
    closeShown();
    EXPECT_EQ(center_->shownNotification(), nullptr);
    EXPECT_EQ(center_->queuedCount(), 0);
}

TEST_F(NotificationCenterTest, NoticesWaitWhileEndCastQuestionIsOpen) {
    mainWindow_->show();
    preview_ = std::make_unique<cameraWidget>();
    setPreviewWindow(preview_.get());
    preview_->show();
    center_->onPopupDialog();
    ASSERT_NE(center_->confirmDialog(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return center_->confirmDialog()->isVisible(); }));
    center_->onPopupDialog();  // a second question is not stacked

    center_->onPopupNotification(kMsgAnotherCastRunning);
    center_->onPopupNotification(kMsgCheckPhoneApp);
    EXPECT_EQ(center_->shownNotification(), nullptr);
    EXPECT_EQ(center_->queuedCount(), 2);

    TestDialog* question = center_->confirmDialog();
    question->reject();
    ASSERT_TRUE(waitUntil([&] { return center_->shownNotification() != nullptr; }));
    EXPECT_EQ(shownCode(), kMsgAnotherCastRunning);
    closeShown();
    EXPECT_EQ(shownCode(), kMsgCheckPhoneApp);
}

TEST_F(NotificationCenterTest, ShutdownDropsEverything) {
    mainWindow_->show();
    center_->onPopupNotification(kMsgConnectTimeout);
    center_->onPopupNotification(kMsgDeviceDisconnected);
    ASSERT_NE(center_->shownNotification(), nullptr);
    shutdownRequested_ = true;
    center_->dropAll();
    EXPECT_EQ(center_->queuedCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return center_->shownNotification() == nullptr; }));
    center_->onPopupNotification(kMsgNoScreenSize);
    EXPECT_EQ(center_->queuedCount(), 0);
    EXPECT_EQ(center_->shownNotification(), nullptr);
}

}  // namespace

namespace {

// The sign-in suggestion shows over the visible main window, one at a time,
// and never while a secondary window is open or the window is hidden.
TEST_F(NotificationCenterTest, SignInSuggestionOnlyOverAFreeVisibleWindow) {
    center_->showLoginSuggestion();
    EXPECT_EQ(center_->loginSuggestion(), nullptr);  // hidden main window
    mainWindow_->show();
    mainPopupOpen() = true;
    center_->showLoginSuggestion();
    EXPECT_EQ(center_->loginSuggestion(), nullptr);
    mainPopupOpen() = false;
    center_->showLoginSuggestion();
    ZivaVuvoDialog* shown = center_->loginSuggestion();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    center_->showLoginSuggestion();
    EXPECT_EQ(center_->loginSuggestion(), shown);
    shown->reject();
    ASSERT_TRUE(waitUntil([&] { return center_->loginSuggestion() == nullptr; }));
}

// First start: a notice queued while the window was still hidden (no sound
// output), then the sign-in suggestion and later requests. Never two of
// these dialogs at once; the queue's order holds.
TEST_F(NotificationCenterTest, FirstStartShowsOneDialogAtATime) {
    const auto openDialogs = [] {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if ((qobject_cast<testNotification*>(w) != nullptr ||
                 qobject_cast<ZivaVuvoDialog*>(w) != nullptr) &&
                w->isVisible()) {
                ++count;
            }
        }
        return count;
    };
    center_->onPopupNotification(kMsgNoAudioOutput);
    mainWindow_->show();
    EXPECT_EQ(openDialogs(), 0);

    // The suggestion's turn: the waiting notice comes first, alone.
    center_->showLoginSuggestion();
    EXPECT_EQ(shownCode(), kMsgNoAudioOutput);
    EXPECT_EQ(center_->loginSuggestion(), nullptr);
    EXPECT_EQ(openDialogs(), 1);
    closeShown();
    EXPECT_EQ(openDialogs(), 0);

    // The suggestion up, a request waits behind it and shows once it closes.
    center_->showLoginSuggestion();
    ZivaVuvoDialog* suggestion = center_->loginSuggestion();
    ASSERT_NE(suggestion, nullptr);
    center_->onPopupNotification(kMsgConnectTimeout);
    EXPECT_EQ(center_->shownNotification(), nullptr);
    EXPECT_EQ(center_->queuedCount(), 1);
    EXPECT_EQ(openDialogs(), 1);
    suggestion->reject();
    ASSERT_TRUE(waitUntil([&] { return shownCode() == kMsgConnectTimeout; }));
    EXPECT_EQ(center_->loginSuggestion(), nullptr);
    EXPECT_EQ(openDialogs(), 1);
    closeShown();
}

}  // namespace
