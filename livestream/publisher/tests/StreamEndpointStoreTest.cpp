// The endpoint store on a real settings file and real per-user secret
// stores (one key file per simulated user).

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <gtest/gtest.h>

#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "livestream/publisher/endpoints/StreamEndpointStore.h"
#include "platform/secret/SecretStore.h"
#include "shell/hub/ProcessValues.h"

namespace livestream {
namespace {

// Shown next to a load that still succeeds: the presets arrive with empty keys and this text is
// the warning. Tests therefore check the return value and the error text separately.
const QString kDecryptText = QStringLiteral("当前 Windows 用户无法解密已保存的推流密钥。");
// One text for two refusals, a save whose name or server breaks a limit and a load whose stored
// value has the wrong shape.
const QString kInvalidText = QStringLiteral("已保存的推流预设数据无效。");

// Runs the free load and save functions against a throwaway folder. They take no settings or
// secret store as arguments but use the process-wide ones, so SetUp installs both and a test
// changes users by installing the other store. Tests check results at three depths: through a
// load, through the stored JSON value, and through the raw text of the file. The folder is
// declared first because the paths of the other members come from it, and so it is also destroyed
// after them.
class StreamEndpointStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_ = std::make_unique<QSettings>(iniPath(), QSettings::IniFormat);
        // The process-wide value is a bare pointer, while the fixture keeps ownership through
        // settings_.
        appSettings() = settings_.get();
        setStreamKeySecretStore(&userA_);
    }
    void TearDown() override {
        // Both pointers are cleared while their targets still exist, since the fixture's members
        // are destroyed only after TearDown. Nothing process-wide then points at a dead object
        // between tests.
        setStreamKeySecretStore(nullptr);
        appSettings() = nullptr;
    }
    QString iniPath() const { return QString::fromStdString(folder_.file("morvane.ini")); }
    QString fileText() const {
        // QSettings holds writes back in memory. Without the sync, a search for a leaked key would
        // look at an older state of the file and could pass for the wrong reason.
        settings_->sync();
        QFile file(iniPath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
    // Assigns the key field directly, which suits a preset made from nothing. For a preset that
    // was loaded with an unreadable key, the two-user test calls replaceStreamKey instead.
    static StreamPushPreset preset(const QString& id, const QString& name, const QString& server,
                                   const QString& key) {
        StreamPushPreset p;
        p.id = id;
        p.name = name;
        p.server = server;
        p.streamKey = key;
        return p;
    }
    // Looks past the load function at what was really written. A missing value or one that is not
    // a JSON array gives an empty array here, not an error.
    QJsonArray storedArray() const {
        return QJsonDocument::fromJson(settings_->value("Streaming/PresetsV1").toByteArray())
            .array();
    }

    livestream::testing::TempFolder folder_;
    platform::SecretStore userA_{folder_.file("a/protected-store.key")};
    // Same file name in a different subfolder, so each simulated user has a separate key file and
    // blobs of one do not open for the other.
    platform::SecretStore userB_{folder_.file("b/protected-store.key")};
    std::unique_ptr<QSettings> settings_;
};

TEST_F(StreamEndpointStoreTest, AnEmptyFileLoadsAsNoPresets) {
    QList<StreamPushPreset> presets;
    // The outputs start out non-empty so that the checks prove the load clears them, rather than
    // merely leaving them alone.
    QString selected = "x";
    QString error = "x";
    EXPECT_TRUE(loadStreamPushPresets(&presets, &selected, &error));
    EXPECT_TRUE(presets.isEmpty());
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(error.isEmpty());
}

// Thirty is the largest count accepted. The test first proves that a full list comes back in order
// and unchanged, then that one more entry is refused without touching what is stored.
TEST_F(StreamEndpointStoreTest, ThirtyPresetsRoundTripAndTheThirtyFirstIsRefused) {
    QList<StreamPushPreset> presets;
    for (int i = 0; i < 30; ++i) {
        presets.append(preset(QString("id-%1").arg(i), QString("Platform %1").arg(i),
                              QString("rtmp://ingest%1.example.test/app").arg(i),
                              i % 3 == 0 ? QString() : QString("key-%1-secret").arg(i)));
    }
    ASSERT_TRUE(saveStreamPushPresets(presets, "id-4"));
    QList<StreamPushPreset> loaded;
    QString selected;
    QString error;
    ASSERT_TRUE(loadStreamPushPresets(&loaded, &selected, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(loaded.size(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(loaded[i].id, presets[i].id);
        EXPECT_EQ(loaded[i].name, presets[i].name);
        EXPECT_EQ(loaded[i].server, presets[i].server);
        EXPECT_EQ(loaded[i].streamKey, presets[i].streamKey);
    }
    EXPECT_EQ(selected, "id-4");
    // No key in clear in the file; empty keys store as "".
    const QString text = fileText();
    for (int i = 0; i < 30; ++i) {
        // Empty keys are skipped because every string contains the empty string, so the check
        // would fail for them whatever the file holds.
        if (!presets[i].streamKey.isEmpty()) {
            EXPECT_FALSE(text.contains(presets[i].streamKey)) << i;
        }
    }
    EXPECT_EQ(storedArray().at(0).toObject().value("protectedKey").toString(), "");
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the complete
    // list also proves that no extra field, such as a plain key, is written beside the protected
    // one.
    EXPECT_EQ(storedArray().at(0).toObject().keys(),
              (QStringList{"id", "name", "protectedKey", "server"}));

    // The extra preset is valid on its own, so the count of 31 is the only ground for refusal.
    presets.append(preset("id-30", "One more", "rtmp://h/a", "k"));
    // Taken before the refused save, to show that a failed save leaves the earlier thirty presets
    // byte for byte as they were.
    const QByteArray before = settings_->value("Streaming/PresetsV1").toByteArray();
    EXPECT_FALSE(saveStreamPushPresets(presets, "id-30", &error));
    EXPECT_EQ(error, QStringLiteral("预设数量已达上限，请先删除不再使用的预设。"));
    EXPECT_EQ(settings_->value("Streaming/PresetsV1").toByteArray(), before);
}

// Limits are 80 characters for the name and 2048 for the server, counted after surrounding blanks
// are removed. A name of 84 characters with two blanks on each side is accepted, while one made
// only of blanks trims to nothing and is refused.
TEST_F(StreamEndpointStoreTest, LengthLimitsApplyToTrimmedValues) {
    struct Case {
        QString name;
        QString server;
        bool valid;
    };
    // The prefix has 9 characters, so 2039 letters bring the address to exactly 2048. One more
    // letter crosses the limit.
    const QString server2048 = "rtmp://h/" + QString(2048 - 9, 'a');
    const Case cases[] = {
        {QString(80, 'n'), "rtmp://h/a", true},
        {QString(81, 'n'), "rtmp://h/a", false},
        {"  " + QString(80, 'n') + "  ", "rtmp://h/a", true},
        {"name", server2048, true},
        {"name", server2048 + "a", false},
        {"name", "  " + server2048 + "  ", true},
        {"   ", "rtmp://h/a", false},
        {"name", "  ", false},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps the text of a refused case from being taken for the
        // result of the next.
        QString error;
        EXPECT_EQ(saveStreamPushPresets({preset("id", c.name, c.server, "k")}, "id", &error),
                  c.valid)
            << c.name.size() << " " << c.server.size();
        EXPECT_EQ(error.isEmpty(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(error, kInvalidText);
        }
    }
}

TEST_F(StreamEndpointStoreTest, StoredDataThatIsNotAnArrayOfAtMostThirtyFails) {
    // Each entry is well formed, so only the count can make this array fail.
    QJsonArray thirtyOne;
    for (int i = 0; i < 31; ++i) {
        thirtyOne.append(QJsonObject{{"id", QString::number(i)},
                                     {"name", "n"},
                                     {"server", "rtmp://h/a"},
                                     {"protectedKey", ""}});
    }
    // Exactly thirty elements, which the limit allows. The 15 at even positions are objects and
    // load even though they have no protectedKey; the 15 numbers between them are dropped without
    // an error.
    QJsonArray thirtyMixed;
    for (int i = 0; i < 30; ++i) {
        thirtyMixed.append(
            i % 2 == 0 ? QJsonValue(QJsonObject{
                             {"id", QString::number(i)}, {"name", "n"}, {"server", "rtmp://h/a"}})
                       : QJsonValue(42));
    }
    struct Case {
        QByteArray stored;
        bool loads;
        int presets;
    };
    // A value that is not an array, or is too long, fails as a whole. An unusable element inside
    // an acceptable array costs only that element.
    const Case cases[] = {
        {"not json", false, 0},
        {"{\"id\":\"x\"}", false, 0},
        {QJsonDocument(thirtyOne).toJson(QJsonDocument::Compact), false, 0},
        {QJsonDocument(thirtyMixed).toJson(QJsonDocument::Compact), true, 15},
    };
    for (const Case& c : cases) {
        settings_->setValue("Streaming/PresetsV1", c.stored);
        QList<StreamPushPreset> presets;
        QString selected;
        QString error;
        EXPECT_EQ(loadStreamPushPresets(&presets, &selected, &error), c.loads)
            << c.stored.left(40).data();
        EXPECT_EQ(presets.size(), c.presets);
        EXPECT_EQ(error, c.loads ? QString() : kInvalidText);
        // Loading must not rewrite the value, neither when it fails nor when it skips elements, so
        // data this code can't use stays in the file.
        EXPECT_EQ(settings_->value("Streaming/PresetsV1").toByteArray(), c.stored);
    }
}

// Older settings kept one server and one key in separate values, and the first load turns them
// into a single preset. The legacy values disappear only once that preset is stored; the plain key
// is removed in each case and is never taken over.
TEST_F(StreamEndpointStoreTest, LegacyEndpointsMigrate) {
    QByteArray legacyBlob;
    // Protected with the first user's store, which SetUp installed, so the migrating load is able
    // to decrypt it.
    ASSERT_TRUE(protectStreamKey("legacy-secret-key", &legacyBlob));
    struct Case {
        const char* name;
        QString server;
        QByteArray protectedKey;
        bool plainKey;
        int presets;
        bool saved;  // the legacy keys are gone
    };
    // The third case is the odd one. A key without a server still yields a preset to show, but
    // with an error, and the legacy values stay. This agrees with the save rule that refuses an
    // empty server. The plain key alone gives no preset and no error.
    const Case cases[] = {
        {"server only", "rtmp://old.example.test/live", {}, false, 1, true},
        {"server and protected key", "rtmp://old.example.test/live", legacyBlob.toBase64(), false,
         1, true},
        {"key without server", {}, legacyBlob.toBase64(), false, 1, false},
        {"plain key alone", {}, {}, true, 0, false},
    };
    for (const Case& c : cases) {
        // Removes the whole group, including the new-style presets written by the case before, so
        // each case starts from legacy values alone.
        settings_->remove("Streaming");
        if (!c.server.isEmpty()) {
            settings_->setValue("Streaming/ServerUrl", c.server);
        }
        if (!c.protectedKey.isEmpty()) {
            settings_->setValue("Streaming/ProtectedStreamKeyV1", c.protectedKey);
        }
        if (c.plainKey) {
            settings_->setValue("Streaming/StreamKey", "plain-legacy-key");
        }
        // Puts the plain key in the file before the load. The later search of the file text then
        // shows that it was removed from disk, not just that it never got there.
        settings_->sync();
        QList<StreamPushPreset> presets;
        QString selected;
        QString error;
        EXPECT_TRUE(loadStreamPushPresets(&presets, &selected, &error)) << c.name;
        ASSERT_EQ(presets.size(), c.presets) << c.name;
        // The plain key never survives a load.
        EXPECT_FALSE(settings_->contains("Streaming/StreamKey")) << c.name;
        EXPECT_FALSE(fileText().contains("plain-legacy-key")) << c.name;
        if (c.presets == 1) {
            EXPECT_EQ(presets[0].name, QStringLiteral("默认预设")) << c.name;
            EXPECT_EQ(presets[0].server, c.server) << c.name;
            EXPECT_EQ(presets[0].streamKey,
                      c.protectedKey.isEmpty() ? QString() : QString("legacy-secret-key"))
                << c.name;
            EXPECT_EQ(selected, presets[0].id) << c.name;
        }
        // True only for the key without a server: not saved, yet one preset. With the plain key
        // alone neither of these two values was set, so both must be absent there as well.
        EXPECT_EQ(settings_->contains("Streaming/ServerUrl") ||
                      settings_->contains("Streaming/ProtectedStreamKeyV1"),
                  !c.saved && c.presets == 1)
            << c.name;
        EXPECT_EQ(error.isEmpty(), c.saved || c.presets == 0) << c.name << error.toStdString();
        if (c.saved) {
            EXPECT_EQ(storedArray().size(), 1) << c.name;
        }
    }
}

// Follows two presets through both users. The second user renames one and gives the other a new
// key; the first user then still reads "alpha-key" under the new name but can no longer read the
// second. What can't be decrypted has to survive a save, although it loads as an empty key.
TEST_F(StreamEndpointStoreTest, AnotherUsersKeyIsKeptThroughSaves) {
    ASSERT_TRUE(saveStreamPushPresets({preset("a", "Alpha", "rtmp://a.test/live", "alpha-key"),
                                       preset("b", "Beta", "rtmp://b.test/live", "beta-key")},
                                      "b"));
    // Another user (another key file) opens the same settings.
    setStreamKeySecretStore(&userB_);
    QList<StreamPushPreset> presets;
    QString selected;
    QString error;
    // Keys that can't be decrypted do not fail the load. Names, servers and selection are all
    // usable, and only the error text tells that keys are absent.
    ASSERT_TRUE(loadStreamPushPresets(&presets, &selected, &error));
    EXPECT_EQ(error, kDecryptText);
    ASSERT_EQ(presets.size(), 2);
    EXPECT_TRUE(presets[0].streamKey.isEmpty());
    EXPECT_TRUE(presets[1].streamKey.isEmpty());
    EXPECT_EQ(selected, "b");
    // That user renames one preset and gives the other a new key.
    presets[0].name = "Alpha renamed";
    // An empty streamKey on a loaded preset does not by itself mean that the stored key should go.
    // Replacing it through this method makes the next save write the new key in place of the old
    // blob, while preset 0 keeps its own.
    presets[1].replaceStreamKey("beta-key-of-b");
    ASSERT_TRUE(saveStreamPushPresets(presets, "a"));

    setStreamKeySecretStore(&userA_);
    // The same list and strings are used again, so the load must replace the earlier contents and
    // not add to them.
    ASSERT_TRUE(loadStreamPushPresets(&presets, &selected, &error));
    EXPECT_EQ(presets[0].name, "Alpha renamed");
    EXPECT_EQ(presets[0].streamKey, "alpha-key");
    EXPECT_TRUE(presets[1].streamKey.isEmpty());
    EXPECT_EQ(error, kDecryptText);
}

TEST_F(StreamEndpointStoreTest, ABlobOfAnotherPlatformTakesTheDecryptPath) {
    // A blob as the other platform's data protection writes it.
    const QByteArray foreign =
        QByteArray::fromHex("01000000d08c9ddf0115d1118c7a00c04fc297eb01000000aabbccdd");
    const QJsonArray array{QJsonObject{{"id", "f"},
                                       {"name", "Foreign"},
                                       {"server", "rtmp://f.test/live"},
                                       {"protectedKey", QString::fromLatin1(foreign.toBase64())}}};
    // Written straight into the settings, because a save would protect the key with the current
    // store and could not produce a foreign blob.
    settings_->setValue("Streaming/PresetsV1", QJsonDocument(array).toJson(QJsonDocument::Compact));
    QList<StreamPushPreset> presets;
    QString selected;
    QString error;
    ASSERT_TRUE(loadStreamPushPresets(&presets, &selected, &error));
    EXPECT_EQ(error, kDecryptText);
    ASSERT_EQ(presets.size(), 1);
    EXPECT_TRUE(presets[0].streamKey.isEmpty());
    // Saves the list exactly as loaded. The foreign blob must come out with the same base64 text,
    // or one save on this platform would destroy the key for the other.
    ASSERT_TRUE(saveStreamPushPresets(presets, "f"));
    EXPECT_EQ(storedArray().at(0).toObject().value("protectedKey").toString(),
              QString::fromLatin1(foreign.toBase64()));
}

// Neither duplicate ids nor an unknown selected id stop a save. The fallback happens on load and
// only in the returned value: "missing" stays in the settings while the caller receives the first
// preset's id.
TEST_F(StreamEndpointStoreTest, SelectionFallsBackToTheFirstPreset) {
    ASSERT_TRUE(saveStreamPushPresets({preset("dup", "One", "rtmp://1.test/a", "k1"),
                                       preset("dup", "Two", "rtmp://2.test/a", "k2")},
                                      "missing"));
    QList<StreamPushPreset> presets;
    QString selected;
    ASSERT_TRUE(loadStreamPushPresets(&presets, &selected));
    EXPECT_EQ(presets.size(), 2);
    EXPECT_EQ(selected, "dup");
    EXPECT_EQ(settings_->value("Streaming/SelectedPresetIdV1").toString(), "missing");
}

TEST_F(StreamEndpointStoreTest, WithoutSettingsOrOutputsTheTextsSayWhy) {
    QList<StreamPushPreset> presets;
    QString error;
    // Settings are in place here, so the null output is the only thing wrong. The pointer is
    // cleared afterwards to reach the other text.
    EXPECT_FALSE(loadStreamPushPresets(&presets, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("推流配置输出参数无效。"));
    appSettings() = nullptr;
    QString selected;
    EXPECT_FALSE(loadStreamPushPresets(&presets, &selected, &error));
    EXPECT_EQ(error, QStringLiteral("推流配置尚未初始化。"));
    // Even an empty list is refused when there are no settings, with the same text as for a load.
    EXPECT_FALSE(saveStreamPushPresets({}, {}, &error));
    EXPECT_EQ(error, QStringLiteral("推流配置尚未初始化。"));
}

}  // namespace
}  // namespace livestream
