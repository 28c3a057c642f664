/*
 * Writes short configuration texts to a temporary file, loads them through AppConfig and compares
 * the resulting fields. The table tests share one pattern: a value that is refused leaves its
 * field at the default, and the load itself goes on. A further test covers a missing file and the
 * environment variable that overrides the path. The last one reads the program's sources, the
 * shipped configuration and the README as text, so adding, renaming or removing a key means
 * changing all of them together.
 */
#include <array>
#include <set>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/AppConfig.h"

namespace {

// Loads `text` as a configuration file.
shell::AppConfig loadText(const char* text) {
    // The folder and the file in it are deleted on return, so the configuration must hold its
    // values by then and cannot read the file later.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ozracast.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0) {
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded here and the function carries on.
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    // Closing flushes the text to disk; load() opens the file by its path and might otherwise find
    // it still empty.
    file.close();
    return shell::AppConfig::load(path);
}

// Each case checks all three fields, so a key that is absent or refused must come out empty and
// must not affect the others. In the first case the origin's trailing slash is dropped.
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
    // The first row has blanks around the signing key, which are trimmed off. Unlike the web site
    // origin, the update address may carry a path, but it follows the same rule for plain http.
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
        // The default lets a row leave out its last value and still expect 30 seconds.
        int airplayIdleSeconds = 30;
    };
    // Ports have to be checked before they are narrowed to 16 bits: 70000 would turn into 4464, -1
    // into 65535 and 65536 into 0. Zero is a valid port setting, as the second row shows, so that
    // last slip would go unnoticed. For the idle time, by contrast, 0 is refused and 30 stays.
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
        // The extra parentheses keep the macro from taking the commas inside the braces as
        // separators between its own arguments. The order must match that of the airplay field in
        // Case.
        EXPECT_EQ((std::array<quint16, 5>{config.airplayServerPort, config.airplayMirrorPort,
                                          config.airplayTimingPort, config.airplayAudioControlPort,
                                          config.airplayAudioDataPort}),
                  c.airplay);
        EXPECT_EQ(config.airplayIdleSeconds, c.airplayIdleSeconds);
    }
}

TEST(AppConfigTest, MissingFileGivesDefaultsAndEnvironmentOverridesPath) {
    // A missing file is no error: the caller gets a usable configuration whose loaded flag is
    // false.
    const shell::AppConfig config = shell::AppConfig::load(QStringLiteral("/nonexistent/x.conf"));
    EXPECT_FALSE(config.loaded);
    EXPECT_FALSE(config.accountServiceConfigured());
    qputenv("OZRACAST_CONFIG", "/etc/elsewhere.conf");
    EXPECT_EQ(shell::AppConfig::defaultPath(QStringLiteral("/opt/app")),
              QStringLiteral("/etc/elsewhere.conf"));
    // The variable belongs to the whole process. It is removed both to check the path beside the
    // program and to keep later tests from seeing it.
    qunsetenv("OZRACAST_CONFIG");
    EXPECT_EQ(shell::AppConfig::defaultPath(QStringLiteral("/opt/app")),
              QStringLiteral("/opt/app/ozracast.conf"));
}

// Paths are taken from the folder three levels above the test data. An unreadable file gives an
// empty text, which is why callers assert that the text is not empty before they use it.
QString sourceText(const QString& relativePath) {
    QFile file(QDir(QStringLiteral(OZRA_SHELL_TEST_DATA "/../../..")).filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every key the readers of the deployment file ask for (the program's and
// the update launcher's) is in the shipped ozracast.conf under its group, in
// a block of keys with a comment above it, and named in the README; the
// shipped values are the program's defaults.
TEST(AppConfigTest, ShippedFileHasEveryKeyTheReadersKnow) {
    // A set, so a key that both readers ask for counts once.
    std::set<QString> keys;
    // Finds keys written as a literal of the form Group/name, such as Receivers/discovery. A key
    // put together at run time would be missed. The raw string needs its own delimiter because the
    // pattern contains a closing parenthesis followed by a quote, which would end a plain one.
    const QRegularExpression asked(QStringLiteral(R"re(QStringLiteral\("(\w+/\w+)"\))re"));
    for (const char* reader : {"shell/AppConfig.cpp", "launcher/LauncherConfig.cpp"}) {
        const QString text = sourceText(QString::fromLatin1(reader));
        ASSERT_FALSE(text.isEmpty()) << reader;
        for (const QRegularExpressionMatch& match : asked.globalMatch(text)) {
            keys.insert(match.captured(1));
        }
    }
    // Guards the loops below: if the sources changed their way of writing keys, the pattern would
    // find few or none and the checks would pass without testing much. Raise the number when keys
    // are added.
    ASSERT_GE(keys.size(), 14u);

    const QString shipped = sourceText(QStringLiteral("shell/ozracast.conf"));
    const QString readme = sourceText(QStringLiteral("README.md"));
    ASSERT_FALSE(shipped.isEmpty());
    ASSERT_FALSE(readme.isEmpty());
    // Where each key is: its group and whether a comment opens its block.
    std::set<QString> commented;
    std::set<QString> listed;
    QString group;
    // Set by a comment line and cleared by a blank line or a group heading, but not by a key. One
    // comment therefore covers all the keys that follow it without a gap.
    bool blockHasComment = false;
    for (const QString& raw : shipped.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            blockHasComment = false;
        } else if (line.startsWith(QLatin1Char(';'))) {
            blockHasComment = true;
        } else if (line.startsWith(QLatin1Char('['))) {
            // Takes the text between the brackets: in [Update] the closing one is at index 7, so 6
            // characters are read from index 1.
            group = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            blockHasComment = false;
        } else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0) {
            // Joins group and name into the same form the pattern captures from the sources, so
            // the two sets can be compared directly. A line with no name before the equals sign
            // does not get here.
            const QString key = group + QLatin1Char('/') + line.left(equals).trimmed();
            listed.insert(key);
            if (blockHasComment) {
                commented.insert(key);
            }
        }
    }
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(listed.count(key)) << "not in the shipped ozracast.conf";
        EXPECT_TRUE(commented.count(key)) << "no comment above it in ozracast.conf";
        const QString name = key.section(QLatin1Char('/'), 1);
        // The name must follow a backtick or a blank and end at a backtick, so a longer key that
        // merely ends in the same word does not count as a mention.
        EXPECT_TRUE(readme.contains(
            QRegularExpression(QStringLiteral("[` ]%1`").arg(QRegularExpression::escape(name)))))
            << "not named in the README";
    }
    // The opposite direction: a key in the shipped file that neither reader asks for would have no
    // effect, so it fails here.
    for (const QString& key : listed) {
        EXPECT_TRUE(keys.count(key)) << key.toStdString() << " is read by no one";
    }

    // A configuration built without any file holds the program's own defaults, which the shipped
    // values must repeat. Changing a default in the code therefore means changing the shipped file
    // too.
    const shell::AppConfig defaults;
    const shell::AppConfig config = shell::AppConfig::load(
        QDir(QStringLiteral(OZRA_SHELL_TEST_DATA "/../..")).filePath("ozracast.conf"));
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(config.discoveryEnabled, defaults.discoveryEnabled);
    EXPECT_EQ(
        (std::array<quint16, 8>{config.androidVideoPort, config.androidAudioPort,
                                config.discoveryHttpPort, config.airplayServerPort,
                                config.airplayMirrorPort, config.airplayTimingPort,
                                config.airplayAudioControlPort, config.airplayAudioDataPort}),
        (std::array<quint16, 8>{defaults.androidVideoPort, defaults.androidAudioPort,
                                defaults.discoveryHttpPort, defaults.airplayServerPort,
                                defaults.airplayMirrorPort, defaults.airplayTimingPort,
                                defaults.airplayAudioControlPort, defaults.airplayAudioDataPort}));
    EXPECT_EQ(config.airplayIdleSeconds, defaults.airplayIdleSeconds);
    // The remaining values are compared with empty directly: addresses and keys ship unset, so the
    // account service counts as not configured until someone fills them in.
    EXPECT_TRUE(config.appleCableCompanion.isEmpty());
    EXPECT_FALSE(config.accountServiceConfigured());
    EXPECT_TRUE(config.webSiteOrigin.isEmpty());
    EXPECT_TRUE(config.manualUpdateCheckUrl.isEmpty());
    EXPECT_TRUE(config.installerSigningKey.isEmpty());
}

}  // namespace
