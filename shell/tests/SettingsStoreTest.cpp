/*
 * Runs the settings store against real files in temporary folders and compares the file bytes, the
 * values in memory and the log lines. A test builds a SettingsRun, or a bare store, and calls
 * load() before any writer; a second SettingsRun on the same folder plays the next program start
 * and shows what the file really kept. Golden files pin the exact bytes the writers leave. The
 * later tests put damaged, oversized or non-regular entries in the file's place and check what is
 * loaded, what is moved aside and what is left alone.
 */
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/audio/SpeakerLevels.h"
#include "platform/secret/SecretStore.h"
#include "shell/SettingsStore.h"
#include "shell/audiodevices/AudioDeviceSettings.h"
#include "shell/tests/TestApp.h"

namespace {

// A file that cannot be opened reads as empty, the same as a file with nothing in it.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The data folder is a string literal from the build, joined with "/" at compile time; name is a
// file name inside it.
QByteArray golden(const char* name) {
    return readFile(QStringLiteral(OZRA_SHELL_TEST_DATA "/") + QLatin1String(name));
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, with the
// failure recorded, and the caller runs on. The folder must already exist. The file is flushed and
// closed when the QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The settings store's log lines while it lives.
class LogCapture {
public:
    // The line list is static and outlives the object, so it is emptied first. A capture started
    // while another lives therefore wipes the lines of the outer one, which must be checked before
    // that point.
    LogCapture() {
        QMutexLocker lock(&mutex());
        lines().clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and reaches
        // the lines and the mutex through static functions.
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) {
                // Qt calls the handler on whichever thread logs, so the list is guarded by the
                // mutex.
                QMutexLocker lock(&mutex());
                lines().append(message);
            });
    }
    // Puts back the handler found at construction. Nested captures must end in reverse order,
    // which scopes ensure; otherwise an ended capture's handler would be installed again.
    ~LogCapture() { qInstallMessageHandler(previous_); }
    // A copy would restore the previous handler a second time, possibly while another capture is
    // active.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // The lines that say what became of the file (not the values in use).
    QStringList fileLines() const {
        // filter() builds a new list while the lock is held, so the caller's copy does not change
        // when more lines arrive.
        QMutexLocker lock(&mutex());
        return lines().filter(QStringLiteral("[shell/settings] settings file"));
    }

private:
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous_ = nullptr;
};

// The kind of what stands at `path` (a link not followed); 0 when nothing.
mode_t entryKind(const QString& path) {
    struct stat info {};
    // The mask keeps the type bits and drops the permissions, so results compare directly with
    // S_IFREG or S_IFIFO. Any lstat failure gives 0, not just a missing entry.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// The names in `folder` besides the settings file and the copies set aside.
QStringList otherFiles(const QString& folder) {
    // System is needed for pipes and links to nowhere, and Hidden for names starting with a dot;
    // without them a leftover of that sort would go unnoticed.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("morvane.ini"));
    // The negative lookahead keeps names that do not start with the set-aside prefix:
    // "morvane.ini.corrupt-1" is removed from the list, "morvane.ini.lock" stays in it.
    return names.filter(QRegularExpression(QStringLiteral("^(?!morvane\\.ini\\.corrupt-)")));
}

// One run of the program's settings: fresh process-wide values on a file in
// a temporary configuration folder, and the microphone side's setting writer
// bound to the same values and file as the main window binds it.
struct SettingsRun {
    // Both paths derive from the folder, so a later run on the same folder gets the same settings
    // file and the same key path. That is what lets it read back a token an earlier run protected.
    explicit SettingsRun(const QString& folder)
        : secrets((folder + QStringLiteral("/keys/protected-store.key")).toStdString()),
          store(folder + QStringLiteral("/Morvane/morvane.ini"), values, speaker, account, secrets),
          audio(audioDependencies()) {}
    // The pointers and the lambdas' captured this refer into this object, so a run has to stay
    // where it was built while audio is in use.
    shell::AudioDeviceSettings::Dependencies audioDependencies() {
        shell::AudioDeviceSettings::Dependencies deps;
        deps.micIndex = &values.micIndex;
        deps.micVolume = &values.micVolume;
        deps.noiseVolume = &values.noiseVolume;
        deps.audioSceneMode = &values.audioSceneMode;
        deps.speakerVolume = &values.speakerVolume;
        // Goes through the store's own settings object, not a second one on the same path, so the
        // audio values end up in the file the store manages.
        deps.writeSetting = [this](const QString& key, int value) {
            store.settings().setValue(key, value);
        };
        deps.syncSettings = [this] { store.settings().sync(); };
        return deps;
    }
    // Members are initialized in this order, whatever the constructor's list says. The store is
    // handed the values, speaker, account and secrets, and audio is handed pointers into the
    // values and calls into the store, so these two come last and are destroyed first.
    SettingsValues values;
    media::SpeakerLevels speaker;
    SignedInAccount account;
    platform::SecretStore secrets;
    shell::SettingsStore store;
    shell::AudioDeviceSettings audio;
};

// Each test gets its own fixture object and with it an empty folder, which is removed afterwards.
// Tests that loop over cases make a separate QTemporaryDir per case instead.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Must match the path SettingsRun builds from the same folder. The Morvane subfolder does not
    // exist at first; in the tests using this path the store's first write creates it.
    QString iniPath() const { return dir_.filePath(QStringLiteral("Morvane/morvane.ini")); }
    QTemporaryDir dir_;
};

// With no file present, load() reports that none existed and leaves the first-run values in place.
// It must not create the file either: that happens at the first writer.
TEST_F(SettingsStoreTest, FirstRunValuesAndFinalShutdownWriterMatchGolden) {
    SettingsRun run(dir_.path());
    const shell::SettingsStore::LoadResult loaded = run.store.load();
    EXPECT_FALSE(loaded.fileExisted);
    EXPECT_FALSE(loaded.accountFound);
    EXPECT_EQ(loaded.languageIndex, 0);
    EXPECT_EQ(run.values.fpsSetting, 60);
    EXPECT_EQ(run.values.resolutionSetting, QStringLiteral("1080"));
    EXPECT_EQ(run.values.wifiCastSetting, QStringLiteral("720P"));
    EXPECT_TRUE(run.values.askOnClose);
    EXPECT_EQ(run.values.micVolume, 50);
    EXPECT_EQ(run.values.noiseVolume, 50);
    EXPECT_EQ(run.speaker.volumePercent.load(), 50);
    EXPECT_FALSE(run.values.virtualCameraEnabled.load());
    EXPECT_EQ(run.values.cameraName, QStringLiteral("Morvane"));
    EXPECT_FALSE(QFile::exists(iniPath()));

    // Also covers creating the missing folder, since nothing has made it before this call.
    EXPECT_TRUE(run.store.writeFinalShutdown());
    EXPECT_EQ(readFile(iniPath()), golden("final-shutdown.ini"));
}

// The writers run one after the other on one file, so every golden file holds what the earlier
// steps left plus the step just made.
TEST_F(SettingsStoreTest, WritersAndResetMatchGoldenAndSecondRunReadsBack) {
    {
        SettingsRun run(dir_.path());
        run.store.load();
        EXPECT_TRUE(run.store.writeSettingsWindowSave());
        EXPECT_EQ(readFile(iniPath()), golden("settings-window-save.ini"));

        // Changed in memory and not saved. The reset must not write it, so the second run still
        // finds the name stored by the window save above.
        run.values.cameraName = QStringLiteral("Studio Cam");
        // The user's speaker level; the live one is the program's.
        run.values.speakerVolume = 80;
        run.speaker.volumePercent = 50;
        run.store.writeSettingsWindowReset(false);
        // The reset has values of its own, which differ from the first-run ones: frame rate 30
        // instead of 60, microphone 100 instead of 50, noise 0 instead of 50, index -1 instead of
        // 0.
        EXPECT_EQ(run.values.fpsSetting, 30);
        EXPECT_EQ(run.values.micVolume, 100);
        EXPECT_EQ(run.values.noiseVolume, 0);
        EXPECT_FALSE(run.values.askOnClose);
        EXPECT_EQ(run.values.micIndex, -1);
        EXPECT_EQ(readFile(iniPath()), golden("settings-window-reset.ini"));

        // Stores the microphone side's values through the bound lambdas. It reads the user's
        // speaker level of 80, not the live 50, which is why the second run below starts with 80.
        run.audio.onWriteMicSpeakerSetting();
        EXPECT_TRUE(run.store.writeLanguage(3));
        run.values.resolutionSetting = QStringLiteral("4K");
        EXPECT_TRUE(run.store.writeResolutionMenu());
        run.store.writeTechSupportEmail(QStringLiteral("help@example.test"));
        EXPECT_EQ(readFile(iniPath()), golden("all-writers.ini"));
    }
    // The first run has been destroyed and this one begins with fresh values, so what it holds
    // after load() comes from the file.
    SettingsRun second(dir_.path());
    const shell::SettingsStore::LoadResult loaded = second.store.load();
    EXPECT_TRUE(loaded.fileExisted);
    EXPECT_TRUE(loaded.formatLoaded);
    EXPECT_TRUE(loaded.cacheLoaded);
    EXPECT_EQ(loaded.languageIndex, 3);
    EXPECT_EQ(second.values.fpsSetting, 30);
    EXPECT_EQ(second.values.resolutionSetting, QStringLiteral("4K"));
    EXPECT_FALSE(second.values.askOnClose);
    EXPECT_EQ(second.values.micIndex, -1);
    EXPECT_EQ(second.values.micVolume, 100);
    EXPECT_EQ(second.values.noiseVolume, 0);
    EXPECT_EQ(second.values.speakerVolume, 80);
    // Loading also sets the live level from the stored one, so playback starts at the user's
    // level.
    EXPECT_EQ(second.speaker.volumePercent.load(), 80);
    // The reset left the camera name as saved before.
    EXPECT_EQ(second.values.cameraName, QStringLiteral("Morvane"));
    EXPECT_EQ(second.store.readTechSupportEmail(), QStringLiteral("help@example.test"));
}

// Each key keeps its first-run value unless the file holds a value for it,
// whether its group is there or not; a value that reads is used as it
// stands. The final shutdown then writes back only values the program read
// or set: a file it left reads the same, and holds no empty value and no
// frame rate of 0.
TEST_F(SettingsStoreTest, KeysTheFileLacksKeepTheirFirstRunValues) {
    // The defaults are the first-run values, so a case states only what its file changes.
    struct Expected {
        const char* cameraName = "Morvane";
        bool cameraOn = false;
        int fps = 60;
        const char* resolution = "1080";
        const char* wifi = "720P";
        bool askOnClose = true;
        bool keepOnTop = false;
        int micIndex = 0;
        int micVolume = 50;
        int noiseVolume = 50;
        int speakerVolume = 50;
        int sceneMode = 0;
        int language = 0;
    };
    struct Case {
        const char* name;
        QByteArray file;  // empty: no file
        Expected expected;
    };
    const Expected firstRun;
    // Two keys present, one in each group. The other keys of those groups must still fall back one
    // by one, not with their group.
    Expected partial;
    partial.fps = 90;
    partial.micVolume = 70;
    // Values are taken without clamping or matching against a list: a microphone volume of 150
    // stays 150 and a frame rate of 45 stays 45. The zeros for noise and speaker are real settings
    // here and must not be mistaken for missing ones.
    Expected handEdited;
    handEdited.cameraName = "Desk Cam";
    handEdited.cameraOn = true;
    handEdited.fps = 45;
    handEdited.resolution = "720";
    handEdited.wifi = "4K";
    handEdited.askOnClose = false;
    handEdited.keepOnTop = true;
    handEdited.micIndex = -1;
    handEdited.micVolume = 150;
    handEdited.noiseVolume = 0;
    handEdited.speakerVolume = 0;
    handEdited.sceneMode = 1;
    handEdited.language = 7;
    // A frame rate of 0 counts as missing and gives 60, unlike a volume of 0, which is kept. An
    // empty or unreadable value gives the first-run value too: "fps=fast" loads as 60 and
    // "speakerVolume=loud" as 50.
    const Case cases[] = {
        {"no file", {}, firstRun},
        {"both groups without their keys", "[FormatInfo]\nunrelated=1\n[CacheInfo]\nunrelated=1\n",
         firstRun},
        {"the file an earlier first run left",
         "[CacheInfo]\nlastlanguage=0\nlastpath=\n\n[FormatInfo]\nfps=0\nresolution=\n", firstRun},
        {"only the account", "[UserInfo]\nemail=a@example.test\nuserid=u-1\n", firstRun},
        {"some keys of each group", "[FormatInfo]\nfps=90\n[CacheInfo]\nmicVolume=70\n", partial},
        {"hand-edited values",
         "[FormatInfo]\nvcamName=Desk Cam\nvcamDefaultStatus=true\nfps=45\nresolution=720\n"
         "wifiCast=4K\ntipWhenClose=false\npinTopCkbx=true\n"
         "[CacheInfo]\nlastlanguage=7\nmicIndex=-1\nspeakerVolume=0\nmicVolume=150\n"
         "noiseVolume=0\naudioSceneMode=1\n",
         handEdited},
        {"empty values and numbers that do not read",
         "[FormatInfo]\nvcamName=\nvcamDefaultStatus=\nfps=fast\nresolution=\nwifiCast=\n"
         "tipWhenClose=\npinTopCkbx=\n"
         "[CacheInfo]\nlastlanguage=\nmicIndex=\nspeakerVolume=loud\nmicVolume=\n"
         "noiseVolume=x\naudioSceneMode=\n",
         firstRun},
    };
    // The language is a separate argument because load() returns it in its result instead of
    // storing it in the values. The speaker level is compared twice, as the stored setting and as
    // the live level.
    const auto check = [](const SettingsRun& run, int language, const Expected& e) {
        EXPECT_EQ(run.values.cameraName, QString::fromUtf8(e.cameraName));
        EXPECT_EQ(run.values.virtualCameraEnabled.load(), e.cameraOn);
        EXPECT_EQ(run.values.fpsSetting, e.fps);
        EXPECT_EQ(run.values.resolutionSetting, QString::fromUtf8(e.resolution));
        EXPECT_EQ(run.values.wifiCastSetting, QString::fromUtf8(e.wifi));
        EXPECT_EQ(run.values.askOnClose, e.askOnClose);
        EXPECT_EQ(run.values.keepOnTop, e.keepOnTop);
        EXPECT_EQ(run.values.micIndex, e.micIndex);
        EXPECT_EQ(run.values.micVolume, e.micVolume);
        EXPECT_EQ(run.values.noiseVolume, e.noiseVolume);
        EXPECT_EQ(run.values.speakerVolume, e.speakerVolume);
        EXPECT_EQ(run.speaker.volumePercent.load(), e.speakerVolume);
        EXPECT_EQ(run.values.audioSceneMode, e.sceneMode);
        EXPECT_EQ(language, e.language);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Morvane/morvane.ini"));
        // With no file the folder is not made either, so that case also needs the writer to create
        // it.
        if (!c.file.isEmpty()) {
            QDir().mkpath(dir.filePath(QStringLiteral("Morvane")));
            writeFile(path, c.file);
        }
        {
            // The run ends with this block, before the file is read back below and before the next
            // run opens it.
            SettingsRun run(dir.path());
            const shell::SettingsStore::LoadResult loaded = run.store.load();
            EXPECT_TRUE(loaded.readable);
            EXPECT_FALSE(loaded.setAside);
            check(run, loaded.languageIndex, c.expected);
            EXPECT_TRUE(run.store.writeFinalShutdown());
            // The final shutdown leaves the CacheInfo group out while no audio value has changed,
            // so the language has to go through its own writer.
            EXPECT_TRUE(run.store.writeLanguage(loaded.languageIndex));
        }
        // Empty values only where the file held them (by hand) already.
        const QByteArray written = readFile(path);
        // A line such as "vcamName=" may remain if the input already had it; an empty value that
        // appears only in the written file fails the check.
        const QList<QByteArray> before = c.file.split('\n');
        for (const QByteArray& line : written.split('\n')) {
            EXPECT_TRUE(!line.endsWith('=') || before.contains(line)) << line.constData();
        }
        // The case whose file starts with "fps=0" and an empty "lastpath=" must end with neither,
        // so the shutdown has to clear up old entries as well as avoid making new ones.
        EXPECT_FALSE(written.contains("fps=0"));
        EXPECT_FALSE(written.contains("lastpath="));
        // The same expectations hold after the round trip: what the first run wrote must not
        // change what the next one loads.
        SettingsRun next(dir.path());
        const shell::SettingsStore::LoadResult again = next.store.load();
        check(next, again.languageIndex, c.expected);
    }
}

// The final shutdown stores the microphone and speaker values the user
// changed in the run, which a cast ended by the phone or by quitting never
// gave their writer: the speaker level the user chose, not a live level the
// program set. Unchanged values are not written at all.
TEST_F(SettingsStoreTest, FinalShutdownStoresTheAudioValuesTheUserChanged) {
    {
        SettingsRun run(dir_.path());
        run.store.load();
        EXPECT_TRUE(run.store.writeFinalShutdown());
        // No audio value was touched, so the whole group is absent, not merely unchanged.
        EXPECT_FALSE(readFile(iniPath()).contains("CacheInfo"));
        run.values.speakerVolume = 80;
        run.values.micVolume = 30;
        run.values.noiseVolume = 10;
        run.values.micIndex = 1;
        // The shutdown writer goes by this flag. It is set by hand here because the test assigns
        // the values directly.
        run.values.audioValuesChanged = true;
        // The live level differs from the chosen 80, so reading 80 back below proves which of the
        // two was stored.
        run.speaker.volumePercent = 50;
        EXPECT_TRUE(run.store.writeFinalShutdown());
    }
    SettingsRun next(dir_.path());
    next.store.load();
    EXPECT_EQ(next.values.speakerVolume, 80);
    EXPECT_EQ(next.speaker.volumePercent.load(), 80);
    EXPECT_EQ(next.values.micVolume, 30);
    EXPECT_EQ(next.values.noiseVolume, 10);
    EXPECT_EQ(next.values.micIndex, 1);
    // Loading stored values is not a change by the user. A raised flag here would make a shutdown
    // write the audio group again for nothing.
    EXPECT_FALSE(next.values.audioValuesChanged);
}

TEST_F(SettingsStoreTest, TokenIsStoredProtectedAndPlainTokenIsMigrated) {
    const QString secret = QStringLiteral("tok-7f3a9c55e1d24b08");
    {
        SettingsRun run(dir_.path());
        run.store.load();
        // Filled by position, so the order must follow the fields of SignedInAccount; the token
        // comes last.
        run.account = {QStringLiteral("a@example.test"),
                       QStringLiteral("Nick"),
                       QStringLiteral("123"),
                       QStringLiteral("https://img.example.test/a.png"),
                       QStringLiteral("u-1"),
                       secret};
        EXPECT_TRUE(run.store.writeUserInfo());
    }
    const QByteArray written = readFile(iniPath());
    // The token must not appear in the file in readable form; the "ozrasec1:" prefix marks the
    // protected form that load() turns back into the original.
    EXPECT_FALSE(written.contains(secret.toUtf8()));
    EXPECT_TRUE(written.contains("ozrasec1:"));
    {
        SettingsRun run(dir_.path());
        EXPECT_TRUE(run.store.load().accountFound);
        EXPECT_EQ(run.account.token, secret);
        EXPECT_EQ(run.account.email, QStringLiteral("a@example.test"));
        // Removes the whole group, not just the token, as the check after the block shows.
        EXPECT_TRUE(run.store.removeUserInfo());
    }
    EXPECT_FALSE(readFile(iniPath()).contains("UserInfo"));

    // A token written in the clear by an older version moves into the store.
    writeFile(iniPath(), "[UserInfo]\nemail=b@example.test\ntoken=plain-token-42\n");
    {
        // No writer is called in this block: load() itself replaces the plain token in the file.
        // The account in memory gets the plain text either way.
        SettingsRun run(dir_.path());
        EXPECT_TRUE(run.store.load().accountFound);
        EXPECT_EQ(run.account.token, QStringLiteral("plain-token-42"));
    }
    const QByteArray migrated = readFile(iniPath());
    EXPECT_FALSE(migrated.contains("plain-token-42"));
    EXPECT_TRUE(migrated.contains("ozrasec1:"));
    // The migration touches the token alone, so the group's other keys stay as they were.
    EXPECT_TRUE(migrated.contains("email=b@example.test"));
    // A third run proves that the migrated form can be read back, not just that the plain text is
    // gone.
    SettingsRun again(dir_.path());
    again.store.load();
    EXPECT_EQ(again.account.token, QStringLiteral("plain-token-42"));
}

// A damaged file: the lines the INI reader cannot take are dropped (the
// original bytes are kept aside), every other group and key is loaded.
TEST_F(SettingsStoreTest, BadLinesAreDroppedAndEveryOtherKeyIsLoaded) {
    // The expected values show which groups survived: one key is watched in each of the three
    // groups.
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<int> dropped;
        int fps;            // FormatInfo/fps after the load
        const char* email;  // UserInfo/email after the load ("" = no account)
        int speakerVolume;  // CacheInfo/speakerVolume after the load
    };
    const QByteArray format = "[FormatInfo]\nfps=30\nresolution=2K\n";
    const QByteArray cache = "[CacheInfo]\nspeakerVolume=77\n";
    const QByteArray user = "[UserInfo]\nemail=a@example.test\nuserid=u-1\n";
    // Where the FormatInfo header itself is broken, its "fps=30" goes with it and the frame rate
    // falls back to 60. The lengths given for the NUL cases count the NUL bytes, which a plain
    // char pointer would stop at: "speaker", NUL, "Volume=9" and the line feed make 17.
    const Case cases[] = {
        {"a line without '='",
         format + "this is no setting\n" + cache + user,
         {4},
         30,
         "a@example.test",
         77},
        {"NUL bytes in a line",
         format + cache + QByteArray("speaker\0Volume=9\n", 17) + user,
         {6},
         30,
         "a@example.test",
         77},
        {"a line that is not UTF-8",
         format + "wifiCast=\xff\xfe\n" + cache + user,
         {4},
         30,
         "a@example.test",
         77},
        {"a carriage return inside a line",
         format + "wifiCast=720P\rjunk\n" + cache + user,
         {4},
         30,
         "a@example.test",
         77},
        {"a line starting with '#'",
         format + "# edited by hand\n" + cache + user,
         {4},
         30,
         "a@example.test",
         77},
        {"a lone invalid UTF-8 byte",
         format + "\xe2\n" + cache + user,
         {4},
         30,
         "a@example.test",
         77},
        {"a quotation running on into the account",
         format + cache + "micVolume=\"40\n" + user,
         {6},
         30,
         "a@example.test",
         77},
        {"a broken group takes its keys along",
         "[FormatInfo\nfps=30\n" + cache + user,
         {1, 2},
         60,
         "a@example.test",
         77},
        {"the account group itself broken",
         format + cache + "[UserInfo\nemail=x@y\n",
         {6, 7},
         30,
         "",
         77},
        {"binary garbage at the end",
         format + cache + user + QByteArray(64, '\0') + "\xff\xfe",
         {9},
         30,
         "a@example.test",
         77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("Morvane")));
        const QString path = dir.filePath(QStringLiteral("Morvane/morvane.ini"));
        writeFile(path, c.bytes);
        SettingsRun run(dir.path());
        // Started after the run is built and just before load(), so the lines counted below come
        // from the load.
        const LogCapture log;
        const shell::SettingsStore::LoadResult loaded = run.store.load();
        // Readable and set aside together mean a repaired file: the original is kept as a copy and
        // the good lines are used. A file moved aside unread reports readable as false.
        EXPECT_TRUE(loaded.readable);
        EXPECT_TRUE(loaded.setAside);
        EXPECT_EQ(loaded.droppedLines, c.dropped);
        // One line per file, however many lines were dropped; two of the cases drop two.
        EXPECT_EQ(log.fileLines().size(), 1) << log.fileLines().join(u'\n').toStdString();
        // Repaired in memory: no scratch file beside it.
        EXPECT_EQ(otherFiles(dir.filePath(QStringLiteral("Morvane"))), QStringList());
        EXPECT_EQ(run.values.fpsSetting, c.fps);
        EXPECT_EQ(loaded.accountFound, std::strlen(c.email) > 0);
        EXPECT_EQ(run.account.email, QString::fromUtf8(c.email));
        EXPECT_EQ(run.speaker.volumePercent.load(), c.speakerVolume);
        const QStringList aside = QDir(dir.filePath(QStringLiteral("Morvane")))
                                      .entryList({QStringLiteral("morvane.ini.corrupt-*")});
        ASSERT_EQ(aside.size(), 1);
        // The copy must equal the input byte for byte, including NULs and broken UTF-8, so that
        // nothing the repair dropped is lost.
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Morvane/") + aside[0])), c.bytes);
        // The next start finds a clean file: nothing is set aside, written
        // or logged.
        const QByteArray cleaned = readFile(path);
        SettingsRun next(dir.path());
        const LogCapture quiet;
        const shell::SettingsStore::LoadResult again = next.store.load();
        EXPECT_TRUE(again.droppedLines.isEmpty());
        EXPECT_FALSE(again.setAside);
        EXPECT_TRUE(quiet.fileLines().isEmpty());
        EXPECT_EQ(readFile(path), cleaned);
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Morvane")))
                      .entryList({QStringLiteral("morvane.ini.corrupt-*")})
                      .size(),
                  1);
        EXPECT_EQ(next.values.fpsSetting, c.fps);
        EXPECT_EQ(next.account.email, QString::fromUtf8(c.email));
    }
}

// Random bytes before and after the account's lines (up to a file of
// nearly the largest size read) cost only their own lines: the account is
// loaded and the damaged file is set aside.
TEST_F(SettingsStoreTest, AccountSurvivesRandomBytesAroundIt) {
    // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
    QRandomGenerator random(32);
    const auto noise = [&random](qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes) {
            c = static_cast<char>(random.generate() & 0xff);
        }
        return bytes;
    };
    // The leading line feed ends whatever line the random bytes leave open; without it the group
    // header would be part of that line. The last one keeps the bytes that follow out of the
    // token.
    const QByteArray account =
        "\n[UserInfo]\nemail=a@example.test\nuserid=u-1\ntoken=plain-token-7\n";
    // The larger size stays just under the 1 MiB limit: twice 512,000 bytes plus 64 for the
    // account make 1,024,064 of the 1,048,576 allowed. Above that, the file would be moved aside
    // unread.
    for (const qsizetype size : {qsizetype(4096), qsizetype(500 << 10)}) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("Morvane")));
        const QByteArray bytes = noise(size) + account + noise(size);
        writeFile(dir.filePath(QStringLiteral("Morvane/morvane.ini")), bytes);
        SettingsRun run(dir.path());
        const shell::SettingsStore::LoadResult loaded = run.store.load();
        EXPECT_TRUE(loaded.readable);
        EXPECT_TRUE(loaded.setAside);
        EXPECT_TRUE(loaded.accountFound);
        EXPECT_EQ(run.account.email, QStringLiteral("a@example.test"));
        EXPECT_EQ(run.account.userId, QStringLiteral("u-1"));
        // The plain token arrives unchanged in memory, although loading also moves it into its
        // protected form in the file.
        EXPECT_EQ(run.account.token, QStringLiteral("plain-token-7"));
        const QStringList aside = QDir(dir.filePath(QStringLiteral("Morvane")))
                                      .entryList({QStringLiteral("morvane.ini.corrupt-*")});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Morvane/") + aside[0])), bytes);
    }
}

// Only a regular file of at most 1 MiB is read. Anything else in its place
// is moved aside unread (a link is not followed, a pipe not opened, a large
// file not copied), with one log line and first-run values, even when it
// would have held the account; the next writer makes a fresh file, which
// the next start reads.
TEST_F(SettingsStoreTest, AnythingButASmallRegularFileIsMovedAsideUnread) {
    const QByteArray account = "[UserInfo]\nemail=a@example.test\nuserid=u-1\n";
    // make creates the entry at path and tells whether that worked. kind is the type the entry
    // must still have after the move.
    struct Case {
        const char* name;
        std::function<bool(const QString& path, const QString& folder)> make;
        mode_t kind;
        qint64 size;  // of a regular file set aside; -1: not checked
    };
    const Case cases[] = {
        {"a link to /dev/zero",
         [](const QString& path, const QString&) {
             return QFile::link(QStringLiteral("/dev/zero"), path);
         },
         S_IFLNK, -1},
        {"a link to a small settings file",
         [&account](const QString& path, const QString& folder) {
             // Placed outside the Morvane folder, or otherFiles() would report it below. Its frame
             // rate of 30 and its account must not show up after the load, which proves the link
             // was not followed.
             const QString target = folder + QStringLiteral("/../elsewhere.ini");
             writeFile(target, "[FormatInfo]\nfps=30\n" + account);
             return QFile::link(target, path);
         },
         S_IFLNK, -1},
        {"a link to nowhere",
         [](const QString& path, const QString& folder) {
             // A check that follows links, such as QFile::exists(), sees nothing here, yet the
             // load must report that something stood in the file's place.
             return QFile::link(folder + QStringLiteral("/missing.ini"), path);
         },
         S_IFLNK, -1},
        {"a named pipe",
         [](const QString& path, const QString&) {
             // Nothing ever opens the pipe for writing, so a blocking open for reading would hang
             // the test instead of failing it.
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         },
         S_IFIFO, -1},
        {"a folder",
         [](const QString& path, const QString&) {
             // The inner folder makes it non-empty, so it has to be moved as a whole.
             return QDir().mkpath(path + QStringLiteral("/inside"));
         },
         S_IFDIR, -1},
        {"200 MB with the account at its end",
         [&account](const QString& path, const QString&) {
             // The write starts at offset 200,000,000 with a line feed and then the account, which
             // gives the expected size of 200,000,001 plus the account's length.
             QFile file(path);
             // Sparse: the test writes only the account.
             return file.open(QIODevice::WriteOnly) && file.resize(200'000'000) &&
                    file.seek(200'000'000) && file.write("\n" + account) > 0;
         },
         S_IFREG, 200'000'000 + 1 + account.size()},
        {"one byte more than 1 MiB",
         [&account](const QString& path, const QString&) {
             QByteArray bytes = account;
             // Pads to exactly one byte over the limit. The account ends in a line feed, so the
             // padding forms a single comment line and the content would be readable; size alone
             // keeps it from being loaded.
             bytes += QByteArray((1 << 20) + 1 - bytes.size(), ';');
             writeFile(path, bytes);
             return QFileInfo(path).size() == (1 << 20) + 1;
         },
         S_IFREG, (1 << 20) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Morvane"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/morvane.ini");
        ASSERT_TRUE(c.make(path, folder));
        {
            SettingsRun run(dir.path());
            const LogCapture log;
            const shell::SettingsStore::LoadResult loaded = run.store.load();
            // True for whatever stood at the path, even a link to nowhere; readable is what tells
            // the caller that none of it was used.
            EXPECT_TRUE(loaded.fileExisted);
            EXPECT_FALSE(loaded.readable);
            EXPECT_TRUE(loaded.setAside);
            EXPECT_FALSE(loaded.accountFound);
            EXPECT_EQ(run.values.fpsSetting, 60);
            EXPECT_EQ(run.speaker.volumePercent.load(), 50);
            const QStringList lines = log.fileLines();
            ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
            EXPECT_TRUE(lines[0].contains(QStringLiteral("is not read; moved aside as")))
                << lines[0].toStdString();
            // Moved as it was, and nothing else left beside it.
            EXPECT_EQ(entryKind(path), mode_t{0});
            // The filters include System and Hidden so that a moved pipe or a link to nowhere is
            // listed as well.
            const QStringList aside =
                QDir(folder).entryList({QStringLiteral("morvane.ini.corrupt-*")},
                                       QDir::AllEntries | QDir::System | QDir::Hidden);
            ASSERT_EQ(aside.size(), 1);
            // The type is unchanged, so the entry was renamed: a copy of a link or a pipe would
            // have become something else.
            EXPECT_EQ(entryKind(folder + u'/' + aside[0]), c.kind);
            if (c.size >= 0) {
                EXPECT_EQ(QFileInfo(folder + u'/' + aside[0]).size(), c.size);
            }
            EXPECT_EQ(otherFiles(folder), QStringList());
            // The path is free after the move, so the store goes on using it and the next writer
            // can create a regular file there.
            EXPECT_EQ(run.store.settingsPath(), path);
            EXPECT_TRUE(run.store.writeFinalShutdown());
        }
        // S_IFREG shows that the writer made a new file and did not write through a link or into
        // the old entry.
        EXPECT_EQ(entryKind(path), mode_t{S_IFREG});
        SettingsRun next(dir.path());
        const shell::SettingsStore::LoadResult again = next.store.load();
        EXPECT_TRUE(again.readable);
        EXPECT_FALSE(again.setAside);
        EXPECT_TRUE(again.formatLoaded);
    }
}

// What cannot be moved aside (here: its aside name would be too long for
// the file system) is neither read nor written: first-run values, and every
// writer reports its failure.
TEST_F(SettingsStoreTest, WhatCannotBeMovedAsideIsNeitherReadNorWritten) {
    // A bare store is built in this test because SettingsRun fixes the file name, and the name is
    // what makes the move fail.
    const QString folder = dir_.filePath(QStringLiteral("Morvane"));
    QDir().mkpath(folder);
    // The name takes 244 bytes and fits the usual limit of 255, so the pipe can be made. Appending
    // ".corrupt-" brings it to 253, which leaves room for two more characters, too few for the
    // rest of the aside name.
    const QString path = folder + u'/' + QString(240, u'x') + QStringLiteral(".ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    SettingsValues values;
    media::SpeakerLevels speaker;
    SignedInAccount account;
    platform::SecretStore secrets(dir_.filePath(QStringLiteral("keys/store.key")).toStdString());
    shell::SettingsStore store(path, values, speaker, account, secrets);
    const LogCapture log;
    const shell::SettingsStore::LoadResult loaded = store.load();
    EXPECT_FALSE(loaded.readable);
    // Both flags false is the one outcome in which the entry is still in place.
    EXPECT_FALSE(loaded.setAside);
    const QStringList lines = log.fileLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("could not be moved aside")))
        << lines[0].toStdString();
    // The store has to let go of the path, or a later write through its settings object would
    // reach the pipe.
    EXPECT_NE(store.settingsPath(), path);
    EXPECT_EQ(values.fpsSetting, 60);
    // The writers report failure to the caller instead of blocking on the pipe or claiming that
    // the values were stored.
    EXPECT_FALSE(store.writeFinalShutdown());
    EXPECT_FALSE(store.writeLanguage(2));
    EXPECT_EQ(entryKind(path), mode_t{S_IFIFO});
    // Just the pipe is left: neither the failed move nor the two failed writers created anything
    // beside it. System is needed for the pipe to be counted.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
              1);
}

}  // namespace
