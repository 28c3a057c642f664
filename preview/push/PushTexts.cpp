/*
 * Chooses the words for a push's states and failures, and writes failure details to the log. A
 * failure detail takes two separate ways: to the log, and through a keyword table that picks a
 * translated message, so the user never sees the English text itself. The functions keep no state
 * apart from that constant table.
 */
#include "preview/push/PushTexts.h"

#include <string>
#include <vector>

#include <QDebug>

#include "livestream/publisher/SecretWipe.h"
#include "livestream/publisher/rtmp/FfmpegLogForwarding.h"
#include "livestream/publisher/rtmp/LocalMediaRtmpPublisher.h"
#include "ui/kit/TeskarText.h"

namespace preview {

QString publisherStateName(int state) {
    return QString::fromLatin1(livestream::LocalMediaRtmpPublisher::stateName(
        static_cast<livestream::LocalMediaRtmpPublisher::State>(state)));
}

// The masking works on UTF-8 text, so the key is copied into a std::string first. That copy and
// the masked buffer are wiped once the result has been converted. With an empty key the list of
// secrets stays empty and only address queries are masked.
QString maskedPushDetail(const QString& detail, const QString& streamKey) {
    std::vector<std::string> secrets;
    if (!streamKey.isEmpty()) {
        secrets.push_back(streamKey.toStdString());
    }
    std::string masked = livestream::maskLogLine(detail.toStdString(), secrets);
    const QString text = QString::fromStdString(masked);
    for (std::string& secret : secrets) {
        livestream::wipeString(secret);
    }
    livestream::wipeString(masked);
    return text;
}

QString pushFailureText(const QString& detail, const QString& streamKey) {
    if (!detail.isEmpty()) {
        qWarning().noquote() << QStringLiteral("[RTMP] publisher failure detail=%1")
                                    .arg(maskedPushDetail(detail, streamKey));
    }
    struct Rule {
        std::initializer_list<const char*> keywords;
        const char* message;
    };
    // Order matters, since the first matching rule wins: "reconnect failed: timed out" gives the
    // reconnect message, and "TLS handshake timed out" gives the timeout one. A new, more specific
    // rule has to stand above the general ones. Keywords must be lower-case because the detail is
    // lowered before the search. The messages are only marked for translation here and looked up
    // on use, so the static table does not fix a language.
    static const Rule rules[] = {
        {{"reconnect failed"},
         QT_TRANSLATE_NOOP("TeskarTextDef", "网络不稳定，重连失败。请恢复网络后重试。")},
        {{"timed out"}, QT_TRANSLATE_NOOP("TeskarTextDef", "连接超时，请检查网络和推流地址。")},
        {{"refused"},
         QT_TRANSLATE_NOOP("TeskarTextDef", "服务器拒绝连接，请检查地址、密钥和开播状态。")},
        {{"unreachable"},
         QT_TRANSLATE_NOOP("TeskarTextDef", "无法访问推流服务器，请检查网络或防火墙。")},
        {{"tls", "certificate"},
         QT_TRANSLATE_NOOP("TeskarTextDef", "安全连接失败，请检查系统时间和网络。")},
        {{"h.264", "video", "key frame"},
         QT_TRANSLATE_NOOP("TeskarTextDef", "视频处理已停止，请确认画面正常后重试。")},
        {{"aac", "audio capture"},
         QT_TRANSLATE_NOOP("TeskarTextDef", "音频处理已停止，请检查音频设备后重试。")},
        {{"flv header"},
         QT_TRANSLATE_NOOP("TeskarTextDef", "服务器未接受推流，请检查密钥和开播状态。")},
        {{"media packet"}, QT_TRANSLATE_NOOP("TeskarTextDef", "推流连接中断，请恢复网络后重试。")},
    };
    const QString lower = detail.toLower();
    for (const Rule& rule : rules) {
        for (const char* keyword : rule.keywords) {
            if (lower.contains(QLatin1String(keyword))) {
                return teskarText(rule.message);
            }
        }
    }
    // Reached by an empty detail too, as it contains none of the keywords.
    return teskarText(QT_TRANSLATE_NOOP("TeskarTextDef", "请检查网络、推流地址和密钥后重试。"));
}

QString pushStartFailureText(const char* source, const QString& detail) {
    const QString text = teskarText(source);
    if (!detail.isEmpty()) {
        qWarning().noquote() << QStringLiteral("[RTMP] %1 detail=%2").arg(text, detail);
    }
    return text;
}

// The default covers Idle and any unknown number, so an unexpected state offers a plain start.
QString pushActionText(int state) {
    switch (state) {
        case kPublisherConnecting:
            return teskarText(QT_TRANSLATE_NOOP("TeskarTextDef", "停止推流（连接中）"));
        case kPublisherPublishing:
            return teskarText(QT_TRANSLATE_NOOP("TeskarTextDef", "停止推流（推流中）"));
        case kPublisherReconnecting:
            return teskarText(QT_TRANSLATE_NOOP("TeskarTextDef", "停止推流（重连中）"));
        case kPublisherStopping:
            return teskarText(QT_TRANSLATE_NOOP("TeskarTextDef", "推流停止中"));
        case kPublisherFailed:
            return teskarText(QT_TRANSLATE_NOOP("TeskarTextDef", "重新推流"));
        default:
            return teskarText(QT_TRANSLATE_NOOP("TeskarTextDef", "推流"));
    }
}

}  // namespace preview
