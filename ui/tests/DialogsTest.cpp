/*
 * Checks the program's small dialogs by clicking their buttons and comparing texts, positions,
 * results and hub signals. Every test first creates a HubScope, whose hub the dialogs emit on, and
 * puts spies on the signals it expects. Dialogs are shown without a modal loop, so a click returns
 * straight to the test. Several tests write process-wide values, such as the cast source, the
 * popup flag and the audio scene mode; these outlive a test and have to be left at their resting
 * value.
 */
#include <memory>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include "receivers/castsource/CastSession.h"
#include "shell/hub/ProcessValues.h"
#include "shell/hub/TestDialogMsgCode.h"
#include "ui/dialogs/NoticeTexts.h"
#include "ui/dialogs/TestDialog.h"
#include "ui/dialogs/ZivaVuvoDialog.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/dialogs/testNotification.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/settings/LanguageTable.h"
#include "ui/settings/SwitchModeWidget.h"
#include "ui/tests/UiTestApp.h"

namespace {

// The English translation, installed for one test.
class EnglishScope {
public:
    EnglishScope() {
        // Index 0 stands for English in the language table. A constructor cannot end a test with
        // ASSERT, so the result goes to `loaded`, and tests must check it before comparing texts.
        const QString path = translationFilePath(QCoreApplication::applicationDirPath(), 0);
        loaded = translator.load(path);
        QCoreApplication::installTranslator(&translator);
    }
    // The destructor body runs before the members are destroyed, so the application drops the
    // translator while it still exists.
    ~EnglishScope() { QCoreApplication::removeTranslator(&translator); }
    QTranslator translator;
    bool loaded = false;
};

// Every code 0..29 shows its sentence in English; 3, 4, 11 and 19 (and codes
// outside the table) show an empty message with a working OK button.
TEST(NoticeDialog, EveryCodeShowsItsText) {
    uitest::HubScope scope;
    EnglishScope english;
    ASSERT_TRUE(english.loaded);
    // The position in the list is the message code, so entries may not be removed or reordered. An
    // empty string demands an empty message; nullptr means the exact wording is not fixed.
    const char* expected[30] = {
        "All media must be either portrait or landscape orientation.",
        "Cannot delete a video during playback.",
        "Failed to retrieve mobile device info:",
        "",
        "",
        "Another casting session is in progress!",
        "Login required for casting.",
        "Already set to 16:9 aspect ratio.",
        "Failed to retrieve video info. Check if the file is corrupted!",
        "No audio/video stream detected. Check if the file is corrupted!",
        "Not a video file, playback not possible!",
        "",
        "Failed to save avatar.",
        "Close Video Account first and retry. Reopen it after casting succeeds!",
        "Remove iOS Screen Cast or mobile camera from Douyin Live Studio",
        "Remove iOS Screen Cast or mobile camera from Kuaishou Live Studio",
        "Quit Aisi Assistant first, then enable Apple wired screen casting",
        "Check if the mobile app is logged in first. If logged in, tap \"Allow Screen Casting\"",
        "Please log in first.",
        "",
        "No audio output device detected. Plug in headphones or speakers",
        "Screen size error. Set primary display for dual-monitors.",
        "Init failed. Update A/V drivers and retry.",
        "installer_x64.exe conflict! End [installer_x64.exe] in Task Manager to retry screen "
        "casting",
        nullptr,  // 24: the implementer's own English
        "This file format is not supported",
        "Device disconnected. Reconnect the device and try again.",
        "Network lag. Please check your connection.",
        "USB Debugging mode detected! Disable it, then reconnect the data cable",
        "Connection timed out. Retry! Restart your phone if this persists",
    };
    for (int code = 0; code < 30; ++code) {
        // A fresh notice per code, so that text or size left from the previous code cannot hide an
        // error.
        testNotification notice;
        notice.setMsgCode(code);
        EXPECT_EQ(notice.msgCode(), code);
        if (expected[code] == nullptr) {
            // For code 24 it is enough that a text appears and that it differs from the Chinese
            // source, which shows a translation was found.
            EXPECT_FALSE(notice.messageText().isEmpty());
            EXPECT_NE(notice.messageText(), QString::fromUtf8(noticeSourceText(code)));
        } else {
            EXPECT_EQ(notice.messageText(), QString::fromUtf8(expected[code])) << code;
        }
        EXPECT_EQ(notice.okButton()->text(), QStringLiteral("Got it"));
        // Message and button stay centred on the 230-pixel card.
        EXPECT_EQ(notice.okButton()->x(), (230 - notice.okButton()->width()) / 2);
        // The button's height on the card does not depend on the length of the message, also when
        // there is none.
        EXPECT_EQ(notice.okButton()->y(), 120);
        if (!notice.messageText().isEmpty()) {
            // The message may take at most 200 by 80 pixels and is centred in the band from y 40
            // to 120: a label 30 pixels high sits at (80 - 30) / 2 + 40 = 65.
            EXPECT_LE(notice.contentLabel()->width(), 200);
            EXPECT_LE(notice.contentLabel()->height(), 80);
            EXPECT_EQ(notice.contentLabel()->y(), (80 - notice.contentLabel()->height()) / 2 + 40);
        }
    }
    // A code without text must still give a notice that can be dismissed with OK.
    for (int code : {-1, 32, 40}) {
        testNotification notice;
        notice.setMsgCode(code);
        EXPECT_TRUE(notice.messageText().isEmpty()) << code;
        notice.okButton()->click();
        EXPECT_EQ(notice.result(), QDialog::Accepted);
    }
}

// The two USB notices of this platform: usbmuxd named with the command that
// stops it; the device-access notice with its four values in place, on a
// wider card whose parts all fit inside it, the rule selectable.
TEST(NoticeDialog, UsbNoticesNameTheProgramAndTheRule) {
    uitest::HubScope scope;
    EnglishScope english;
    ASSERT_TRUE(english.loaded);
    testNotification daemon;
    daemon.setMsgCode(kMsgUsbmuxdHoldsIphone);
    EXPECT_TRUE(daemon.messageText().contains(QStringLiteral("usbmuxd conflict!")));
    EXPECT_TRUE(daemon.messageText().contains(QStringLiteral("sudo systemctl stop usbmuxd")));

    // Given in the order of the text's placeholders. The rule ends in "%1" on purpose: filling the
    // text must not take that part of a value for another placeholder.
    const QStringList values = {
        QStringLiteral("/dev/bus/usb/001/004"), QStringLiteral("/home/u/VID_05AC_PID_12A8/x.inf"),
        QStringLiteral("/etc/udev/rules.d/70-ozracast-05ac-12a8.rules"),
        QStringLiteral("SUBSYSTEM==\"usb\", ATTR{idVendor}==\"05ac\", TAG+=\"uaccess\" %1")};
    testNotification access;
    access.setMsgCode(kMsgDeviceAccessRule, values);
    const QString text = access.messageText();
    // Each value inside a left-to-right isolate, whole in any language.
    const auto isolated = [](const QString& value) {
        // U+2066 opens a left-to-right isolate and U+2069 closes it. Without them a path inside
        // right-to-left text could be shown with its parts reordered.
        return QChar(0x2066) + value + QChar(0x2069);
    };
    EXPECT_TRUE(text.startsWith(QStringLiteral("This user cannot use the phone's USB device ") +
                                isolated(values[0]) + QLatin1Char('.')))
        << text.toStdString();
    for (const QString& value : values) {
        EXPECT_TRUE(text.contains(isolated(value))) << value.toStdString();
    }
    EXPECT_EQ(access.msgArgs(), values);
    // The usual window is 250 pixels wide: the 230-pixel card plus a 10-pixel margin on both
    // sides.
    EXPECT_GT(access.width(), 250);
    // The card starts at (10, 10) in the window, and the children's positions are relative to the
    // card. Shifting them by the same amount puts all three rectangles into window coordinates.
    const QRect card(10, 10, access.width() - 20, access.height() - 20);
    const QRect label = access.contentLabel()->geometry().translated(10, 10);
    const QRect ok = access.okButton()->geometry().translated(10, 10);
    EXPECT_TRUE(card.contains(label)) << text.toStdString();
    EXPECT_TRUE(card.contains(ok));
    // Strictly below the label, so that a long rule cannot run into the button.
    EXPECT_GT(ok.top(), label.bottom());
    // The user has to be able to copy the rule instead of typing it.
    EXPECT_TRUE(access.contentLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // A value is put in once: its own "%1" stays as it is.
    EXPECT_EQ(testNotification::fillArgs(QStringLiteral("a %1 b %2 %3"),
                                         {QStringLiteral("%2"), QStringLiteral("x")}),
              QStringLiteral("a ") + isolated(QStringLiteral("%2")) + QStringLiteral(" b ") +
                  isolated(QStringLiteral("x")) + QStringLiteral(" %3"));
}

// OK on code 18 closes the notice and then asks for the QR-code sign-in once;
// the close button and other codes ask nothing.
TEST(NoticeDialog, SignInNoticeOpensTheSignInPage) {
    uitest::HubScope scope;
    QSignalSpy signIn(&scope.hub, &OzraIntermidate::showQrcodeSig);
    struct Case {
        int code;
        bool useOk;
        int asked;
    };
    // The rows separate the two conditions: code 18 with OK asks once, the same code with the
    // close button does not, nor does OK on another code.
    for (const Case& c : {Case{18, true, 1}, Case{18, false, 0}, Case{20, true, 0}}) {
        // One spy serves all rows, so its count starts again at zero.
        signIn.clear();
        testNotification notice;
        notice.setMsgCode(c.code);
        notice.show();
        if (c.useOk) {
            notice.okButton()->click();
        } else {
            notice.closeButton()->click();
        }
        EXPECT_FALSE(notice.isVisible());
        EXPECT_EQ(signIn.count(), c.asked) << c.code;
    }
}

// The question names the playback window while local media is the cast
// source; a long "Confirm" widens both buttons equally with equal gaps.
TEST(QuestionDialogs, CloseCastQuestionFollowsTheSource) {
    uitest::HubScope scope;
    using receivers::CastSourceKind;
    struct Case {
        CastSourceKind source;
        const char* question;
    };
    for (const Case& c : {Case{CastSourceKind::LocalMedia, "确定关闭播放窗口？"},
                          Case{CastSourceKind::AndroidWifi, "确定关闭投屏？"},
                          Case{CastSourceKind::None, "确定关闭投屏？"}}) {
        // The source is set before updateConfirmText, which chooses the question from it.
        receivers::currentCastSource.store(c.source);
        TestDialog dialog;
        dialog.updateConfirmText();
        EXPECT_EQ(dialog.questionText(), QString::fromUtf8(c.question));
        const int width = dialog.confirmButton()->width();
        EXPECT_EQ(dialog.cancelButton()->width(), width);
        // The two buttons leave three equal gaps. At 75 pixels each, (230 - 150) / 3 gives 26, so
        // cancel sits at x 26 and confirm at 75 + 52 = 127.
        const int gap = (230 - 2 * width) / 3;
        EXPECT_EQ(dialog.cancelButton()->x(), gap);
        EXPECT_EQ(dialog.confirmButton()->x(), width + 2 * gap);
    }
    // The source is process-wide; later tests expect that nothing is being cast.
    receivers::currentCastSource.store(CastSourceKind::None);
}

// Confirm in the exit dialog quits or minimises; the choice lasts for the
// run; cancel emits nothing. Every path clears the secondary-window flag.
TEST(QuestionDialogs, ExitDialogCarriesTheChoiceOut) {
    uitest::HubScope scope;
    QSignalSpy quit(&scope.hub, &OzraIntermidate::closeMainWindowSig);
    QSignalSpy tray(&scope.hub, &OzraIntermidate::showSysTraySig);
    exitWidget dialog;
    // Quitting is the choice preset in a new dialog.
    EXPECT_TRUE(dialog.exitChoice()->isChecked());
    dialog.minimizeChoice()->setChecked(true);
    // The dialog only has to clear this flag; here the test plays the part of the opener that sets
    // it.
    mainPopupOpen() = true;
    dialog.show();
    dialog.confirmButton()->click();
    EXPECT_EQ(tray.count(), 1);
    EXPECT_EQ(quit.count(), 0);
    EXPECT_FALSE(mainPopupOpen());
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    // The same dialog object is shown again, and the choice made before must still be selected.
    EXPECT_TRUE(dialog.minimizeChoice()->isChecked());
    mainPopupOpen() = true;
    dialog.cancelButton()->click();
    // The sum is still the 1 of the first confirm, so cancel added neither signal.
    EXPECT_EQ(tray.count() + quit.count(), 1);
    EXPECT_FALSE(mainPopupOpen());
    dialog.exitChoice()->setChecked(true);
    // The dialog is hidden at this point; click() still works, because it needs an enabled button
    // and not a visible one.
    dialog.confirmButton()->click();
    EXPECT_EQ(quit.count(), 1);
}

TEST(QuestionDialogs, SignInSuggestionOpensTheSignInPageOnConfirmOnly) {
    uitest::HubScope scope;
    // One spy covers both dialogs: it must stay at 0 after the first is closed and reach 1 with
    // the second.
    QSignalSpy signIn(&scope.hub, &OzraIntermidate::showQrcodeSig);
    {
        ZivaVuvoDialog dialog;
        dialog.closeButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(signIn.count(), 0);
    }
    ZivaVuvoDialog dialog;
    dialog.confirmButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(signIn.count(), 1);
}

// The popup warns about the mode being switched to; OK flips the mode, the
// close button keeps it and asks the settings window to restore its buttons.
TEST(QuestionDialogs, WorkingModePopupFlipsOrCancels) {
    uitest::HubScope scope;
    QSignalSpy cancelled(&scope.hub, &OzraIntermidate::cancelSwitchModeSig);
    SwitchModeWidget popup;
    // Gives the button its caption and width, which the position check below relies on.
    popup.refreshLanguage(0);
    // A reference to the process-wide mode, so the checks after a click see what the popup wrote.
    int& mode = processSettings().audioSceneMode;
    struct Case {
        int modeBefore;
        bool confirm;
        const char* message;
        int modeAfter;
        int cancels;
    };
    // The first two rows confirm in both directions; the third cancels, where the mode stays at 0
    // and one cancel signal is expected.
    const Case cases[] = {
        {0, true, "该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换", 1, 0},
        {1, true, "该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换", 0, 0},
        {0, false, "该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换", 0, 1},
    };
    for (const Case& c : cases) {
        // Must come before show(), because the popup chooses its message from the mode when it is
        // shown.
        mode = c.modeBefore;
        cancelled.clear();
        popup.show();
        EXPECT_EQ(popup.messageLabel()->text(), QString::fromUtf8(c.message));
        // The short caption keeps the button at its minimum of 75 pixels, and (230 - 75) / 2
        // rounds down to 77.
        EXPECT_EQ(popup.okButton()->pos(), QPoint(77, 130));
        if (c.confirm) {
            popup.okButton()->click();
        } else {
            popup.closeButton()->click();
        }
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(mode, c.modeAfter);
        EXPECT_EQ(cancelled.count(), c.cancels);
    }
    // Leaves the shared mode at 0 for the tests that follow.
    mode = 0;
}

}  // namespace
