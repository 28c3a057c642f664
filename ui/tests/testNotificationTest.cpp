/*
 * Checks the message dialog's mapping from code to text, what its confirm button does, and the
 * question of the closing dialog. The dialogs are never run modally: the tests set a code or mode,
 * read the text back and click the button in code.
 */
#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include "shell/hub/OzraIntermidate.h"
#include "ui/TestDialog.h"
#include "ui/testNotification.h"

namespace {

// QApplication keeps references to these for its whole life, so they live at namespace scope.
int argc = 1;
char arg0[] = "UiWidgetsTest";
char* argv[] = {arg0, nullptr};

QApplication& app() {
    static QApplication application(argc, argv);
    return application;
}

TEST(testNotificationTest, KeepsCodeAndShowsItsText) {
    app();
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "素材必须全为竖屏或全为横屏"},
        {18, "您还未登录，请先登录"},
        {20, "无音频输出设备,请插入耳机或扬声器"},
        {29, "连接超时，请重试!若多次出现请重启手机"},
    };
    for (const Case& c : cases) {
        testNotification notice;
        notice.setMsgCode(c.code);
        EXPECT_EQ(notice.msgCode(), c.code);
        EXPECT_EQ(notice.messageText(), QString::fromUtf8(c.text));
    }
}

TEST(testNotificationTest, OkOnCode18AsksForSignIn) {
    app();
    OzraIntermidate hub;
    setOzraHub(&hub);
    int asked = 0;
    QObject::connect(&hub, &OzraIntermidate::showQrcodeSig, [&asked] { ++asked; });
    // 18 must ask for the sign-in code and 20 must not, which makes one request in all.
    for (int code : {18, 20}) {
        testNotification notice;
        notice.setMsgCode(code);
        const auto buttons = notice.findChildren<QPushButton*>();
        for (QPushButton* button : buttons) {
            if (button->text() == QStringLiteral("知道了")) {
                button->click();
            }
        }
        EXPECT_EQ(notice.result(), QDialog::Accepted);
    }
    EXPECT_EQ(asked, 1);
    // The hub is local to this test, so the global pointer must not outlive it.
    setOzraHub(nullptr);
}

TEST(TestDialogTest, AsksAboutCastOrPlayback) {
    app();
    TestDialog dialog;
    dialog.updateConfirmText(false);
    EXPECT_EQ(dialog.questionText(), QStringLiteral("确定关闭投屏？"));
    dialog.updateConfirmText(true);
    EXPECT_EQ(dialog.questionText(), QStringLiteral("确定关闭播放窗口？"));
}

}  // namespace
