// The interface language through the real program: the stored language is
// applied at start-up from the translation files beside the program; a
// missing file still switches and keeps the stored choice.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "shell/tests/TestApp.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::Sandbox;

// Each case stores only a language number, launches the program and waits for the log line naming
// the translation file. For 11 the built .qm files are copied beside the program, so the success
// text with morvane_Arab.qm is expected; for 15 nothing is copied, so the failure text with
// morvane_German.qm is. The settings file is read again only after the later boot line, to see
// that the number stayed.
TEST(InterfaceLanguageLaunch, StoredLanguageIsAppliedAtStartUp) {
    shell::testing::testApp();
    struct Case {
        int stored;
        bool withTranslations;
        const char* file;
        const char* outcome;
    };
    const Case cases[] = {
        {11, true, "morvane_Arab.qm", "加载翻译成功："},
        {15, false, "morvane_German.qm", "加载翻译失败："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Sandbox sandbox;
        if (c.withTranslations) {
            const QDir built(Sandbox::buildFolder() + QStringLiteral("/translations"));
            const QString target = sandbox.appFolder() + QStringLiteral("/translations");
            ASSERT_TRUE(QDir().mkpath(target));
            // An empty build folder passes this loop unnoticed and fails only later, when the
            // success line does not come.
            for (const QString& name : built.entryList({QStringLiteral("*.qm")})) {
                ASSERT_TRUE(QFile::copy(built.filePath(name), target + QLatin1Char('/') + name));
            }
        }
        QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
        {
            QFile file(sandbox.settingsPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[CacheInfo]\nlastlanguage=") + QByteArray::number(c.stored) +
                       "\n");
        }
        sandbox.launch();
        // The outcome texts are not ASCII and must be decoded as UTF-8; Latin-1 is enough for the
        // file name.
        const QString expected = QString::fromUtf8(c.outcome) + sandbox.appFolder() +
                                 QStringLiteral("/translations/") + QLatin1String(c.file);
        ASSERT_TRUE(sandbox.waitForLog(expected)) << sandbox.log().toStdString();
        ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("BOOT: before exec")));
        QFile ini(sandbox.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("lastlanguage=" + QByteArray::number(c.stored)));
        sandbox.killAll();
    }
}

}  // namespace
