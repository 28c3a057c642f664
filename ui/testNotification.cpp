/*
 * Turns a numeric message code into a translated notice. setMsgCode stores the code, looks up its
 * Chinese source sentence, translates that sentence and fits the dialog's height to it; it should
 * run before the dialog is shown. The stored code is read again when OK is clicked, to decide
 * whether the sign-in page must follow. The constructor leaves title, message and OK caption
 * empty.
 */
#include "ui/testNotification.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/hub/OzraIntermidate.h"

testNotification::testNotification(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      titleLabel_(new QLabel(this)),
      messageLabel_(new QLabel(this)),
      okButton_(new QPushButton(this)),
      closeButton_(new QPushButton(QStringLiteral("×"), this)) {
    // The window's own background is not painted, which lets the soft shadow around the content
    // show through. The widget takes ownership of the effect set below.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    setGraphicsEffect(shadow);
    messageLabel_->setWordWrap(true);
    messageLabel_->setAlignment(Qt::AlignCenter);
    auto* header = new QHBoxLayout;
    header->addWidget(titleLabel_, 1);
    header->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(messageLabel_);
    layout->addWidget(okButton_, 0, Qt::AlignHCenter);
    // The close button bypasses onOkClicked, so closing this way asks for no sign-in.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    connect(okButton_, &QPushButton::clicked, this, &testNotification::onOkClicked);
}

QString testNotification::sourceTextForCode(int code) {
    // The sentences double as translation keys in the context "TeskarTextDef". Changing one
    // character, even a punctuation mark, loses its translation, and Qt then shows the Chinese
    // source text.
    switch (code) {
        case 0:
            return QStringLiteral("素材必须全为竖屏或全为横屏");
        case 5:
            return QStringLiteral("已有其他投屏!");
        case 6:
            return QStringLiteral("您还未登录，登录后才可投屏");
        case 8:
            return QStringLiteral("无法检索视频信息，请检查文件是否损坏!");
        case 12:
            return QStringLiteral("无法保存头像文件");
        case 13:
            return QStringLiteral("请先关闭视频号后重试,投屏成功后再打开视频号即可！");
        case 14:
            return QStringLiteral("请在抖音直播伴侣中删除IOS投屏或手机摄像头");
        case 15:
            return QStringLiteral("请在快手直播伴侣中删除IOS投屏或手机摄像头");
        case 16:
            return QStringLiteral("请先退出爱思助手,再开启苹果有线投屏");
        case 17:
            return QStringLiteral("请先检查手机APP是否登录,若已登录请点击允许投屏");
        case 18:
            return QStringLiteral("您还未登录，请先登录");
        case 20:
            return QStringLiteral("无音频输出设备,请插入耳机或扬声器");
        case 21:
            return QStringLiteral("无法获取屏幕尺寸.若为双屏,请设置主屏幕");
        case 22:
            return QStringLiteral("初始化音视频系统失败,请更新音视频驱动后再试");
        case 23:
            return QStringLiteral(
                "installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏");
        case 24:
            return QStringLiteral("无法获取WhatsApp群或Email或app下载链接，请检查网络!");
        case 25:
            return QStringLiteral("不支持播放该文件");
        case 26:
            return QStringLiteral("设备已断开，请插入设备重试");
        case 28:
            return QStringLiteral("检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线");
        case 29:
            return QStringLiteral("连接超时，请重试!若多次出现请重启手机");
        default:
            return {};
    }
}

void testNotification::setMsgCode(int code) {
    msgCode_ = code;
    titleLabel_->setText(QCoreApplication::translate("TeskarTextDef", "提示"));
    okButton_->setText(QCoreApplication::translate("TeskarTextDef", "知道了"));
    const QString source = sourceTextForCode(code);
    // translate() takes the key as a UTF-8 C string. The temporary byte array lives until the end
    // of the full expression, so the pointer stays valid during the call.
    messageLabel_->setText(
        QCoreApplication::translate("TeskarTextDef", source.toUtf8().constData()));
    // The width is fixed first so that adjustSize has just the height left to choose, as the
    // wrapped text needs it. The other order would size the dialog for a different line length.
    setFixedWidth(230);
    adjustSize();
}

QString testNotification::messageText() const {
    return messageLabel_->text();
}

void testNotification::onOkClicked() {
    // Accepting first hides the notice and sets its result before listeners of the hub's signal
    // run, so the sign-in page does not open behind a notice that is still up.
    accept();
    if (msgCode_ == kMsgNotSignedIn) {
        // Without a hub the notice just closes.
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->showQrcodeSig();
        }
    }
}
