// libFuzzer target for the stored push presets ("Streaming/PresetsV1"), which
// come from the settings file: any bytes must parse or be refused without
// fault, and what parses holds only valid presets. Keys "open" when the
// blob's first byte is even, so both key paths are taken.

#include <cstddef>
#include <cstdint>

#include "livestream/publisher/endpoints/StoredPresets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const livestream::KeyUnprotector unprotect = [](const QByteArray& blob, QString* key,
                                                    QString* error) {
        if (!blob.isEmpty() && (static_cast<unsigned char>(blob.at(0)) & 1) != 0) {
            *error = QStringLiteral("cannot open");
            return false;
        }
        *key = QString::fromLatin1(blob.toHex());
        return true;
    };
    QList<livestream::StreamPushPreset> presets;
    QString keyError;
    const auto result = livestream::parseStoredPresets(bytes, unprotect, &presets, &keyError);
    if (result != livestream::StoredPresetsResult::Ok && !presets.isEmpty()) {
        __builtin_trap();
    }
    if (presets.size() > livestream::kMaxStreamPushPresets) {
        __builtin_trap();
    }
    for (const livestream::StreamPushPreset& preset : presets) {
        if (!preset.isValid()) {
            __builtin_trap();
        }
    }
    return 0;
}
