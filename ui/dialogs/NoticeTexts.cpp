/*
 * Maps a numeric message code to the Chinese source text of a notice, by position in a constant
 * table. QT_TRANSLATE_NOOP only marks the strings for translation, so callers get the untranslated
 * key and must translate it and fill its placeholders themselves.
 */
#include "ui/dialogs/NoticeTexts.h"

#include <QtGlobal>

namespace {

// Index = message code; null: no text.
constexpr const char* kNoticeTexts[] = {
    QT_TRANSLATE_NOOP("TeskarTextDef", "素材必须全为竖屏或全为横屏"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "无法删除正在播放的视频"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "手机设备信息获取失败:"),
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("TeskarTextDef", "已有其他投屏!"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "您还未登录，登录后才可投屏"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "已经是16:9尺寸"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "无法检索视频信息，请检查文件是否损坏!"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "无法检测到音/视频流，请检查文件是否损坏!"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "非视频素材，无法播放!"),
    nullptr,
    QT_TRANSLATE_NOOP("TeskarTextDef", "无法保存头像文件"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "请先关闭视频号后重试,投屏成功后再打开视频号即可！"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "请在抖音直播伴侣中删除IOS投屏或手机摄像头"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "请在快手直播伴侣中删除IOS投屏或手机摄像头"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "请先退出爱思助手,再开启苹果有线投屏"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "请先检查手机APP是否登录,若已登录请点击允许投屏"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "您还未登录，请先登录"),
    nullptr,
    QT_TRANSLATE_NOOP("TeskarTextDef", "无音频输出设备,请插入耳机或扬声器"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "无法获取屏幕尺寸.若为双屏,请设置主屏幕"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "初始化音视频系统失败,请更新音视频驱动后再试"),
    QT_TRANSLATE_NOOP(
        "TeskarTextDef",
        "installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "无法获取WhatsApp群或Email或app下载链接，请检查网络!"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "不支持播放该文件"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "设备已断开，请插入设备重试"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "网络卡顿，请检查网络"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线"),
    QT_TRANSLATE_NOOP("TeskarTextDef", "连接超时，请重试!若多次出现请重启手机"),
    QT_TRANSLATE_NOOP("TeskarTextDef",
                      "usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop "
                      "usbmuxd】停止它，投屏随后自动开始"),
    // %1 the device node, %2 the file the rule was written to, %3 where the
    // system keeps such rules, %4 the rule.
    QT_TRANSLATE_NOOP("TeskarTextDef",
                      "无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%"
                      "3，然后重新插拔手机：\n%4"),
};
// The array takes its size from its entries, so this stops the build when a line is added or lost
// by mistake. It can't notice two swapped lines. A retired code needs nullptr in its place, or all
// later codes would shift to the wrong text.
static_assert(sizeof(kNoticeTexts) / sizeof(kNoticeTexts[0]) == 32);

}  // namespace

// The range test covers negative codes as well, so any int may be passed. Code 5 gives "已有其他投屏!",
// code 3 gives null from the table and code 32 gives null from the range test; callers can't tell
// the last two apart.
const char* noticeSourceText(int code) {
    if (code < 0 || code >= static_cast<int>(sizeof(kNoticeTexts) / sizeof(kNoticeTexts[0]))) {
        return nullptr;
    }
    return kNoticeTexts[code];
}
