// libFuzzer target for the settings file's line rules: any bytes give kept
// lines that pass the rules again unchanged.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "shell/SettingsFileRepair.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const shell::SettingsFileRepair repair = shell::SettingsFileRepair::keepParsableLines(bytes);
    const shell::SettingsFileRepair again =
        shell::SettingsFileRepair::keepParsableLines(repair.text);
    if (!again.clean() || again.text != repair.text) {
        __builtin_trap();
    }
    return 0;
}
