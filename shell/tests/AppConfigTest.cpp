#include <array>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/AppConfig.h"

namespace {

// Loads `text` as a configuration file.
shell::AppConfig loadText(const char* text) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ozracast.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    file.close();
    return shell::AppConfig::load(path);
}

TEST(AppConfigTest, ReadsValidValuesAndIgnoresUnsafeOnes) {
    struct Case {
        const char* name;
        const char* text;
        const char* baseUrl;
        const char* suffix;
        const char* origin;
    };
    const Case cases[] = {
        {"all set",
         "[AccountService]\nbaseUrl=https://api.example.test\n"
         "signingSuffix=abcdefghijklmnopqrstuvwx\n[WebSite]\norigin=https://www.example.test/\n",
         "https://api.example.test", "abcdefghijklmnopqrstuvwx", "https://www.example.test"},
        {"empty file", "", "", "", ""},
        {"plain http refused", "[AccountService]\nbaseUrl=http://api.example.test\n", "", "", ""},
        {"loopback http accepted",
         "[AccountService]\nbaseUrl=http://127.0.0.1:8080\n[WebSite]\norigin=http://localhost:9/\n",
         "http://127.0.0.1:8080", "", "http://localhost:9"},
        {"IPv6 loopback http accepted", "[AccountService]\nbaseUrl=\"http://[::1]:8080\"\n",
         "http://[::1]:8080", "", ""},
        {"http on a look-alike host refused", "[WebSite]\norigin=http://127.0.0.1.example.test\n",
         "", "", ""},
        {"user info refused", "[AccountService]\nbaseUrl=\"https://u:p@api.example.test\"\n", "",
         "", ""},
        {"short suffix refused", "[AccountService]\nsigningSuffix=short\n", "", "", ""},
        {"origin with path refused", "[WebSite]\norigin=https://www.example.test/faq\n", "", "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const shell::AppConfig config = loadText(c.text);
        EXPECT_EQ(config.accountServiceBaseUrl, QString::fromUtf8(c.baseUrl));
        EXPECT_EQ(config.requestSigningSuffix, QString::fromUtf8(c.suffix));
        EXPECT_EQ(config.webSiteOrigin, QString::fromUtf8(c.origin));
    }
}

TEST(AppConfigTest, UpdateKeys) {
    struct Case {
        const char* name;
        const char* text;
        const char* manualCheck;
        const char* signingKey;
    };
    const Case cases[] = {
        {"both set",
         "[Update]\nmanualUpdateCheckUrl=https://api.example.test/update/v1/GetVersion\n"
         "installerSigningKey= QUJD \n",
         "https://api.example.test/update/v1/GetVersion", "QUJD"},
        {"loopback http accepted",
         "[Update]\nmanualUpdateCheckUrl=http://127.0.0.1:9/update/v1/GetVersion\n",
         "http://127.0.0.1:9/update/v1/GetVersion", ""},
        {"plain http refused", "[Update]\nmanualUpdateCheckUrl=http://api.example.test/v\n", "",
         ""},
        {"none", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const shell::AppConfig config = loadText(c.text);
        EXPECT_EQ(config.manualUpdateCheckUrl, QString::fromUtf8(c.manualCheck));
        EXPECT_EQ(config.installerSigningKey, QString::fromUtf8(c.signingKey));
    }
}

TEST(AppConfigTest, ReceiverPortsAndDiscovery) {
    struct Case {
        const char* name;
        const char* text;
        bool discovery;
        quint16 video;
        quint16 audio;
        quint16 http;
        std::array<quint16, 5> airplay;  // server, mirror, timing, control, data
        int airplayIdleSeconds = 30;
    };
    const Case cases[] = {
        {"defaults", "", true, 3299, 10186, 10187, {35101, 35100, 35100, 35101, 35102}},
        {"all set",
         "[Receivers]\ndiscovery=false\nandroidVideoPort=4000\nandroidAudioPort=4001\n"
         "discoveryHttpPort=0\nairplayServerPort=5001\nairplayMirrorPort=5002\n"
         "airplayTimingPort=5003\nairplayAudioControlPort=5004\nairplayAudioDataPort=0\n"
         "airplayIdleSeconds=2\n",
         false,
         4000,
         4001,
         0,
         {5001, 5002, 5003, 5004, 0},
         2},
        {"bad values keep the defaults",
         "[Receivers]\ndiscovery=yes\nandroidVideoPort=70000\nandroidAudioPort=-1\n"
         "discoveryHttpPort=port\nairplayServerPort=65536\nairplayAudioDataPort=x\n"
         "airplayIdleSeconds=0\n",
         true,
         3299,
         10186,
         10187,
         {35101, 35100, 35100, 35101, 35102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const shell::AppConfig config = loadText(c.text);
        EXPECT_EQ(config.discoveryEnabled, c.discovery);
        EXPECT_EQ(config.androidVideoPort, c.video);
        EXPECT_EQ(config.androidAudioPort, c.audio);
        EXPECT_EQ(config.discoveryHttpPort, c.http);
        EXPECT_EQ((std::array<quint16, 5>{config.airplayServerPort, config.airplayMirrorPort,
                                          config.airplayTimingPort, config.airplayAudioControlPort,
                                          config.airplayAudioDataPort}),
                  c.airplay);
        EXPECT_EQ(config.airplayIdleSeconds, c.airplayIdleSeconds);
    }
}

TEST(AppConfigTest, MissingFileGivesDefaultsAndEnvironmentOverridesPath) {
    const shell::AppConfig config = shell::AppConfig::load(QStringLiteral("/nonexistent/x.conf"));
    EXPECT_FALSE(config.loaded);
    EXPECT_FALSE(config.accountServiceConfigured());
    qputenv("OZRACAST_CONFIG", "/etc/elsewhere.conf");
    EXPECT_EQ(shell::AppConfig::defaultPath(QStringLiteral("/opt/app")),
              QStringLiteral("/etc/elsewhere.conf"));
    qunsetenv("OZRACAST_CONFIG");
    EXPECT_EQ(shell::AppConfig::defaultPath(QStringLiteral("/opt/app")),
              QStringLiteral("/opt/app/ozracast.conf"));
}

}  // namespace
