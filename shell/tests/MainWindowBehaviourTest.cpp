// How the main window behaves: dragged by its body with its child windows
// following, the space key swallowed, the tray's no-tray path, child windows
// one at a time and out of the way during a cast, the sign-in suggestion on
// an injected clock, the log-out, the help page.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "account/OzraUser.h"
#include "media/frames/OutputGeometry.h"
#include "preview/cameraWidget.h"
#include "shell/WindowOperations.h"
#include "shell/account/AccountWindows.h"
#include "shell/casts/CastReceiverControl.h"
#include "shell/casts/CastSteps.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/support/tests/ManualTimers.h"
#include "shell/tests/MainWindowFixture.h"
#include "shell/tray/TrayIcon.h"
#include "ui/account/qrcodewidget.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/TogglerButton.h"
#include "ui/kit/roundbutton.h"
#include "ui/panels/AboutWidget.h"
#include "ui/panels/UserInfoWidget.h"
#include "ui/panels/techSupWidget.h"
#include "ui/settings/LanguageSettingPage.h"
#include "ui/settings/SettingWidget.h"

namespace {

using shell::testing::capturedIndexOf;
using shell::testing::waitUntil;

class MainWindowBehaviourTest : public shell::testing::MainWindowFixture {
protected:
    // Closes the notices shown so far (and lets them go).
    static void closeNotices() {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            QPointer<QWidget> guarded(modal);
            modal->close();
            ASSERT_TRUE(waitUntil([&] { return guarded.isNull() || !guarded->isVisible(); }));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void TearDown() override {
        mainPopupOpen() = false;
        MainWindowFixture::TearDown();
    }

    // Outlives the window (TearDown destroys it first).
    shell::testing::ManualTimers clock;
};

TEST_F(MainWindowBehaviourTest, DraggedByItsBodyWithItsChildWindowsFollowing) {
    build();
    window_->move(100, 80);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->onAboutAction();
    QWidget* about = window_->secondaryWindows()->about();
    ASSERT_TRUE(about->isVisible());
    const QPoint windowBefore = window_->pos();
    const QPoint aboutBefore = about->pos();

    // A press on the page body (which takes no press itself) and a move
    // with the left button held.
    QWidget* body = window_->form().widget_2;
    const QPoint grip(200, 300);
    QTest::mousePress(body, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(body, grip + QPoint(40, 25));
    QTest::mouseRelease(body, Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 25));
    ASSERT_TRUE(waitUntil([&] { return window_->pos() == windowBefore + QPoint(40, 25); }))
        << window_->pos().x() << "," << window_->pos().y();
    EXPECT_TRUE(waitUntil([&] { return about->pos() == aboutBefore + QPoint(40, 25); }))
        << about->pos().x() << "," << about->pos().y();

    // The right button does not drag.
    const QPoint settled = window_->pos();
    QTest::mousePress(body, Qt::RightButton, Qt::NoModifier, grip);
    QTest::mouseMove(body, grip + QPoint(90, 90));
    QTest::mouseRelease(body, Qt::RightButton, Qt::NoModifier, grip + QPoint(90, 90));
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->pos(), settled);
}

TEST_F(MainWindowBehaviourTest, SpaceKeyIsSwallowed) {
    build();
    window_->show();
    QSignalSpy signIn(window_->form().notloginBtn, &QPushButton::clicked);
    EXPECT_EQ(window_->form().notloginBtn->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    EXPECT_GE(capturedIndexOf(QStringLiteral("拦截空格键，不再传递")), 0);
    EXPECT_EQ(signIn.count(), 0);
}

// A stock desktop without a tray: "minimise to the tray" must not hide the
// window with no way back. The exit dialog offers minimising, and the
// choice leaves the window on the task bar, from where it comes back.
TEST_F(MainWindowBehaviourTest, WithoutASystemTrayTheWindowStaysReachable) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // offscreen
    build();
    EXPECT_GE(capturedIndexOf(QStringLiteral("系统不支持托盘图标，无法显示系统托盘")), 0);
    EXPECT_FALSE(window_->tray()->visible());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));

    const bool asked = processSettings().askOnClose;
    processSettings().askOnClose = true;
    window_->onCloseBtn();
    exitWidget* exit = window_->secondaryWindows()->exitDialog();
    ASSERT_TRUE(waitUntil([&] { return exit->isVisible(); }));
    EXPECT_EQ(exit->minimizeChoice()->text(), teskarText("最小化"));
    exit->minimizeChoice()->setChecked(true);
    exit->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return window_->isMinimized(); }));
    EXPECT_TRUE(window_->isVisible()) << "on the task bar, not hidden";
    EXPECT_FALSE(window_->tray()->visible());
    EXPECT_GE(capturedIndexOf(QStringLiteral("no system tray: minimised to the task bar")), 0);

    // Back, as a second launch or the task bar would bring it.
    window_->trayShowNormal();
    EXPECT_TRUE(waitUntil([&] { return !window_->isMinimized() && window_->isVisible(); }));
    processSettings().askOnClose = asked;
}

// The tray menu follows the interface language: the one stored (installed
// after the icon was made, as at start-up) and every later change.
TEST_F(MainWindowBehaviourTest, TrayMenuSpeaksTheInterfaceLanguage) {
    writeIni("[CacheInfo]\nlastlanguage=15\n");  // German
    build();
    EXPECT_EQ(window_->tray()->restoreAction()->text(), QStringLiteral("Wiederherstellen"));
    EXPECT_EQ(window_->tray()->quitAction()->text(), QStringLiteral("Beenden"));
    window_->secondaryWindows()->settings()->languagePage()->onGetCurrentLauguageIndex(
        0);  // English
    EXPECT_EQ(window_->tray()->restoreAction()->text(), QStringLiteral("Restore"));
    EXPECT_EQ(window_->tray()->quitAction()->text(), QStringLiteral("Quit"));
}

TEST_F(MainWindowBehaviourTest, PinFollowsTheSetting) {
    build();
    window_->show();
    for (const bool onTop : {true, false, true}) {
        processSettings().keepOnTop = onTop;
        emit window_->hub()->pinTopMainWindowSig();
        EXPECT_EQ(window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_TRUE(window_->isVisible());
    }
    processSettings().keepOnTop = false;
}

// The settings window is built on its first opening; until then the stored
// language and the start-up values are applied without it (the values once
// the microphones are listed, after the first picture), and the window
// shows them (and takes the language page over) when it is built.
TEST_F(MainWindowBehaviourTest, SettingsWindowIsBuiltWhenFirstOpened) {
    writeIni(
        "[CacheInfo]\nlastlanguage=15\nmicIndex=7\n\n[FormatInfo]\nresolution=2K\n"
        "vcamDefaultStatus=true\n");
    media::resolutionTier.store(media::kTierSource);
    build();
    shell::SecondaryWindows* windows = window_->secondaryWindows();
    EXPECT_EQ(windows->builtSettings(), nullptr);
    EXPECT_EQ(windows->languagePage()->currentLanguageIndex(), 15);
    EXPECT_EQ(webLanguageCode(), QStringLiteral("de"));
    ASSERT_TRUE(waitUntil([this] { return window_->startUpFinished(); }));
    EXPECT_EQ(media::resolutionTier.load(), media::kTierHigh);
    EXPECT_EQ(processSettings().micIndex, -1);  // no such microphone
    EXPECT_EQ(QSettings(iniPath(), QSettings::IniFormat).value("CacheInfo/lastlanguage").toInt(),
              15);

    window_->show();
    window_->onSettingAction();
    SettingWidget* settings = windows->builtSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->languagePage(), windows->languagePage());
    EXPECT_TRUE(settings->isAncestorOf(windows->languagePage()));
    EXPECT_TRUE(settings->form().radioBtn2K->isChecked());
    EXPECT_TRUE(settings->form().vcamDefaultOnOff->isOn());
    // Built once.
    window_->onSettingAction();
    EXPECT_EQ(windows->builtSettings(), settings);
    webLanguageCode() = QStringLiteral("en");
}

TEST_F(MainWindowBehaviourTest, ChildWindowsOneAtATimeAndOutOfTheWayDuringACast) {
    build();
    window_->show();
    shell::SecondaryWindows* windows = window_->secondaryWindows();
    window_->onSettingAction();
    EXPECT_TRUE(windows->settings()->isVisible());
    EXPECT_TRUE(mainPopupOpen());
    ASSERT_NE(windows->settings()->windowHandle(), nullptr);
    EXPECT_EQ(windows->settings()->windowHandle()->transientParent(), window_->windowHandle());
    window_->onUserCommunicateClicked();
    EXPECT_FALSE(windows->settings()->isVisible());
    EXPECT_TRUE(windows->support()->isVisible());
    window_->onShowPersonalWidget();
    EXPECT_FALSE(windows->support()->isVisible());
    EXPECT_TRUE(windows->account()->isVisible());

    // A cast hides the window and the child windows it owns. The preview
    // window is there once the window's first picture is out.
    ASSERT_TRUE(waitUntil([this] { return window_->startUpFinished(); }));
    QPointer<cameraWidget> preview = previewWindow();
    ASSERT_FALSE(preview.isNull());
    emit window_->hub()->startCastSig();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(windows->account()->isVisible());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(window_->page()->waitingTimer()->isActive());
    // A window attached to the preview during the cast comes back to the
    // main window at its end.
    windows->presentOver(windows->about(), preview);
    ASSERT_EQ(windows->about()->windowHandle()->transientParent(), preview->windowHandle());
    emit window_->hub()->stopCastSig();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(windows->about()->windowHandle()->transientParent(), window_->windowHandle());
    EXPECT_TRUE(window_->page()->waitingTimer()->isActive());
    EXPECT_NE(previewWindow(), preview.data());
}

TEST_F(MainWindowBehaviourTest, SignInSuggestionEveryTwentySecondsWhileNobodyIsSignedIn) {
    shell::MainWindowServices withClock = services();
    withClock.loginSuggestionTimers = clock.factory();
    build(withClock);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The start-up's sound check (and its notice, if any) follows the
    // first picture.
    ASSERT_TRUE(waitUntil([this] { return window_->startUpFinished(); }));
    EXPECT_TRUE(window_->loginSuggestion().running());
    EXPECT_TRUE(window_->form().notloginBtn->isVisibleTo(window_.get()));
    EXPECT_FALSE(window_->form().userBtn->isVisibleTo(window_.get()));

    closeNotices();
    clock.advance(19999);
    EXPECT_EQ(window_->notifications().loginSuggestion(), nullptr);
    clock.advance(1);
    // A notice of the start-up (no sound output here) waited in the queue
    // while the window was hidden: it comes first, alone, and the
    // suggestion at the next turn.
    if (window_->notifications().shownNotification() != nullptr) {
        EXPECT_EQ(window_->notifications().loginSuggestion(), nullptr);
        closeNotices();
        clock.advance(20000);
    }
    QPointer<ZivaVuvoDialog> shown = window_->notifications().loginSuggestion();
    ASSERT_NE(shown, nullptr);
    shown->reject();
    ASSERT_TRUE(waitUntil([&] { return shown.isNull(); }));
    // Minimised (to the tray or the task bar): nothing; the next firing
    // tries again.
    window_->showMinimized();
    clock.advance(20000);
    EXPECT_EQ(window_->notifications().loginSuggestion(), nullptr);
    window_->showNormal();
    ASSERT_TRUE(waitUntil([&] { return !window_->isMinimized(); }));
    // A notice of the start-up (no sound output here) may have come up
    // meanwhile; with it open the suggestion waits.
    closeNotices();
    clock.advance(20000);
    EXPECT_NE(window_->notifications().loginSuggestion(), nullptr);
}

TEST_F(MainWindowBehaviourTest, LogOutClearsTheAccountAndSuggestsSigningInAgain) {
    writeIni(
        "[UserInfo]\nemail=a@example.test\nnickname=A\nuserid=u-1\ntoken=tok-1\n"
        "[FormatInfo]\ntipWhenClose=false\n");
    shell::MainWindowServices withClock = services();
    withClock.loginSuggestionTimers = clock.factory();
    build(withClock);
    ASSERT_TRUE(waitUntil([] { return accountSignedIn().load(); }));
    EXPECT_FALSE(window_->loginSuggestion().running());
    EXPECT_TRUE(window_->form().userBtn->isVisibleTo(window_.get()));
    EXPECT_TRUE(window_->castReceivers()->castsEnabled());

    // The account panel's log-out button.
    auto* logOut = window_->secondaryWindows()->account()->findChild<QPushButton*>(
        QStringLiteral("logoutBtn"));
    ASSERT_NE(logOut, nullptr);
    logOut->click();
    EXPECT_FALSE(accountSignedIn().load());
    EXPECT_EQ(signedInAccount(), SignedInAccount{});
    EXPECT_TRUE(window_->loginSuggestion().running());
    EXPECT_TRUE(window_->form().notloginBtn->isVisibleTo(window_.get()));
    EXPECT_FALSE(window_->form().userBtn->isVisibleTo(window_.get()));
    QSettings stored(iniPath(), QSettings::IniFormat);
    EXPECT_FALSE(stored.childGroups().contains(QStringLiteral("UserInfo")));
    // Outside a shutdown the receivers stay (a log-out leaves a cast alone).
    EXPECT_NE(window_->castReceivers()->videoServer(), nullptr);
}

// A QR sign-in completes while its window is open: once the account's data
// has arrived the window closes (it is no child window any more), the
// avatar button replaces the sign-in button and the receivers start.
TEST_F(MainWindowBehaviourTest, SignInWindowClosesWhenTheAccountArrives) {
    build();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The window's start-up is over (the receivers start at once).
    ASSERT_TRUE(waitUntil([this] { return window_->startUpFinished(); }));
    closeNotices();
    window_->onShowQrcode();
    qrcodewidget* page = window_->accountWindows()->signIn();
    ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
    ASSERT_TRUE(mainPopupOpen());

    signedInAccount().email = QStringLiteral("qr@example.test");
    signedInAccount().token = QStringLiteral("tok-qr");
    emit window_->user().updateUsberBtnAvtarSig(true);
    EXPECT_TRUE(waitUntil([&] { return !page->isVisible(); }));
    EXPECT_FALSE(mainPopupOpen());
    EXPECT_TRUE(window_->form().userBtn->isVisibleTo(window_.get()));
    EXPECT_FALSE(window_->form().notloginBtn->isVisibleTo(window_.get()));
    EXPECT_TRUE(window_->castReceivers()->castsEnabled());
    EXPECT_GE(capturedIndexOf(QStringLiteral("account arrived: closing the sign-in window")), 0);
    signedInAccount() = SignedInAccount{};
    accountSignedIn().store(false);
}

// A stored account starts the receivers once; the plug notices are the
// first of their start steps, so a phone plugged in meanwhile is seen.
TEST_F(MainWindowBehaviourTest, PlugNoticesStartBeforeTheReceivers) {
    writeIni("[UserInfo]\nemail=a@example.test\nnickname=A\nuserid=u-1\ntoken=tok-1\n");
    build(services());
    ASSERT_TRUE(waitUntil([] { return accountSignedIn().load(); }));
    ASSERT_TRUE(window_->castReceivers()->castsEnabled());
    const CastSteps& steps = window_->castReceivers()->startSteps();
    EXPECT_EQ(steps.names().value(0), QStringLiteral("device-notifications"));
    EXPECT_EQ(steps.runs(QStringLiteral("device-notifications")), 1);
}

TEST_F(MainWindowBehaviourTest, HelpOpensThePageOfTheInterfaceLanguage) {
    QList<QUrl> opened;
    shell::MainWindowServices withBrowser = services();
    withBrowser.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    const QString origin = shell::appConfig().webSiteOrigin;
    shell::appConfig().webSiteOrigin = QStringLiteral("https://www.example.test");
    build(withBrowser);
    webLanguageCode() = QStringLiteral("de");
    emit window_->form().wifiHyperLinkLabel->clicked();
    window_->onHelpClicked();
    webLanguageCode() = QStringLiteral("en");
    shell::appConfig().webSiteOrigin = origin;
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://www.example.test/de/guide?topic=pc"),
                                   QUrl("https://www.example.test/de/guide?topic=pc")}));
}

}  // namespace
