// The push's texts and endpoint rules: address normalisation, the failure
// message per detail, the menu entry per state and the masked log detail.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "preview/push/PushEndpoint.h"
#include "preview/push/PushTexts.h"

namespace {

// QCoreApplication keeps using argc and argv for as long as it lives, so they are static like the
// application itself. It is built on the first call, and later calls return the same object, since
// a process may hold only one.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "push-texts-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

TEST(PushEndpoint, NormalisesOnlyTheHostedIngestAddresses) {
    struct Case {
        const char* in;
        const char* out;
        bool completed;
    };
    // Completion appends "/app" only where the path is empty or a bare slash: the first row loses
    // its outer spaces and gains "/app", while "/app/" keeps even its trailing slash. The https
    // row shows that a matching host is not enough without a streaming scheme, and notkick.com
    // that a host merely ending in the same letters does not match.
    const Case cases[] = {
        {" rtmps://abc.global-contribute.live-video.net:443 ",
         "rtmps://abc.global-contribute.live-video.net:443/app", true},
        {"rtmps://abc.global-contribute.live-video.net:443/",
         "rtmps://abc.global-contribute.live-video.net:443/app", true},
        {"rtmps://abc.global-contribute.live-video.net:443/app/",
         "rtmps://abc.global-contribute.live-video.net:443/app/", false},
        {"rtmp://global-contribute.live-video.net/other",
         "rtmp://global-contribute.live-video.net/other", false},
        {"rtmps://ingest.kick.com", "rtmps://ingest.kick.com/app", true},
        {"https://abc.global-contribute.live-video.net",
         "https://abc.global-contribute.live-video.net", false},
        {"rtmp://127.0.0.1:1935/live", "rtmp://127.0.0.1:1935/live", false},
        {"rtmp://notkick.com", "rtmp://notkick.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Starts as the opposite of the expected flag, so a call that never writes its
        // out-parameter fails the check below.
        bool completed = !c.completed;
        EXPECT_EQ(preview::normalizeStreamServerUrl(QString::fromLatin1(c.in), &completed),
                  QString::fromLatin1(c.out));
        EXPECT_EQ(completed, c.completed);
    }
    EXPECT_EQ(preview::endpointPathMode(QStringLiteral("rtmp://h/")), QStringLiteral("emptyPath"));
    // The trailing slash does not turn the app root into an embedded path.
    EXPECT_EQ(preview::endpointPathMode(QStringLiteral("rtmp://h/app/")),
              QStringLiteral("appRoot"));
    EXPECT_EQ(preview::endpointPathMode(QStringLiteral("rtmp://h/live/x")),
              QStringLiteral("embeddedPath"));
}

TEST(PushTexts, FirstKeywordOfTheLowerCasedDetailChoosesTheMessage) {
    app();
    struct Case {
        const char* detail;
        const char* message;
    };
    // Two rows hold competing keywords: "reconnect" wins over "timed out", and "video" over "aac".
    // The capitals in other rows check that case is ignored. An empty detail and an unknown one
    // share the general message.
    const Case cases[] = {
        {"reconnect failed after connection timed out", "网络不稳定，重连失败。请恢复网络后重试。"},
        {"Connection Refused by peer", "服务器拒绝连接，请检查地址、密钥和开播状态。"},
        {"connection timed out", "连接超时，请检查网络和推流地址。"},
        {"network unreachable", "无法访问推流服务器，请检查网络或防火墙。"},
        {"TLS handshake failed", "安全连接失败，请检查系统时间和网络。"},
        {"video encoder and aac stopped", "视频处理已停止，请确认画面正常后重试。"},
        {"AAC encoder stopped", "音频处理已停止，请检查音频设备后重试。"},
        {"cannot write FLV header", "服务器未接受推流，请检查密钥和开播状态。"},
        {"media packet write failed", "推流连接中断，请恢复网络后重试。"},
        {"", "请检查网络、推流地址和密钥后重试。"},
        {"something else", "请检查网络、推流地址和密钥后重试。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(preview::pushFailureText(QString::fromUtf8(c.detail)),
                  QString::fromUtf8(c.message));
    }
    // Indexed by state, so the order matters and the loop's upper bound must match the last entry.
    // State 6 reads the same as the idle state 0.
    const char* const actions[] = {"推流",
                                   "停止推流（连接中）",
                                   "停止推流（推流中）",
                                   "停止推流（重连中）",
                                   "推流停止中",
                                   "重新推流",
                                   "推流"};
    for (int state = 0; state <= 6; ++state) {
        EXPECT_EQ(preview::pushActionText(state), QString::fromUtf8(actions[state])) << state;
    }
    EXPECT_EQ(preview::publisherStateName(5), QStringLiteral("Failed"));
    EXPECT_EQ(preview::publisherStateName(9), QStringLiteral("Unknown"));
}

TEST(PushTexts, LoggedDetailsCarryNeitherKeyNorQuery) {
    // The key appears twice, in the address and again after the error, so masking the address
    // alone would fail. The token is not passed to the call and has to go with the query.
    const QString detail = QStringLiteral(
        "cannot open rtmp://host/live/sk_SECRET?token=abc: connection refused (sk_SECRET)");
    const QString masked = preview::maskedPushDetail(detail, QStringLiteral("sk_SECRET"));
    EXPECT_FALSE(masked.contains(QStringLiteral("sk_SECRET")));
    EXPECT_FALSE(masked.contains(QStringLiteral("token=abc")));
    // The reason for the failure must survive the masking, or the log line would be useless for
    // diagnosis.
    EXPECT_TRUE(masked.contains(QStringLiteral("connection refused")));
}

}  // namespace
