// libFuzzer target for the settings file's repair and load together: the
// input is garbage written around a stored account (before it and after
// it, split at a point the input's first byte picks), and the program's
// own load must still find the account with every value it stored. A value
// is not checked when the garbage after the account names its key (or
// holds a "%" escape that could), since a later line of the same key
// legitimately wins. Also: the line rules alone keep nothing that they
// would drop on a second pass, and Qt's reader takes what they keep without
// a format error (the load fails otherwise). A file larger than the store
// reads is set aside unread.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/audio/SpeakerLevels.h"
#include "platform/secret/SecretStore.h"
#include "shell/SettingsFileRepair.h"
#include "shell/SettingsStore.h"
#include "shell/hub/ProcessValues.h"

namespace {

struct Stored {
    const char* key;
    const char* value;
    QString SignedInAccount::*field;
};

const Stored kAccount[] = {
    {"email", "fuzz@example.test", &SignedInAccount::email},
    {"nickname", "Fuzz", &SignedInAccount::nickname},
    {"phonenumber", "5550100", &SignedInAccount::phoneNumber},
    {"avtarurl", "https://example.test/a.png", &SignedInAccount::avatarUrl},
    {"userid", "u-fuzz", &SignedInAccount::userId},
    {"token", "tok-fuzz", &SignedInAccount::token},
};

QByteArray accountLines() {
    QByteArray lines = "[UserInfo]\n";
    for (const Stored& s : kAccount) {
        lines += QByteArray(s.key) + '=' + s.value + '\n';
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const shell::SettingsFileRepair repair = shell::SettingsFileRepair::keepParsableLines(input);
    const shell::SettingsFileRepair again =
        shell::SettingsFileRepair::keepParsableLines(repair.text);
    if (!again.clean() || again.text != repair.text) {
        __builtin_trap();
    }

    if (input.isEmpty()) {
        return 0;
    }
    const QByteArray garbage = input.mid(1);
    const qsizetype split = garbage.size() * static_cast<unsigned char>(input[0]) / 255;
    const QByteArray before = garbage.left(split);
    const QByteArray after = garbage.mid(split);

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir().mkpath(dir.filePath(QStringLiteral("Morvane")))) {
        return 0;
    }
    const QString path = dir.filePath(QStringLiteral("Morvane/morvane.ini"));
    const QByteArray bytes = before + '\n' + accountLines() + after;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return 0;
        }
        file.write(bytes);
    }
    SettingsValues values;
    media::SpeakerLevels speaker;
    SignedInAccount account;
    platform::SecretStore secrets(dir.filePath(QStringLiteral("keys/store.key")).toStdString());
    shell::SettingsStore store(path, values, speaker, account, secrets);
    const shell::SettingsStore::LoadResult loaded = store.load();
    if (bytes.size() > shell::SettingsStore::kMaxFileBytes) {
        // Set aside unread.
        if (loaded.readable || !loaded.setAside || loaded.accountFound) {
            __builtin_trap();
        }
        return 0;
    }
    // The load also fails when Qt's reader finds a format error in what the
    // line rules kept.
    if (!loaded.readable || !loaded.accountFound) {
        __builtin_trap();
    }
    const bool escapes = after.contains('%');
    for (const Stored& s : kAccount) {
        if (escapes || after.contains(s.key)) {
            continue;
        }
        if (account.*(s.field) != QLatin1String(s.value)) {
            __builtin_trap();
        }
    }
    return 0;
}
