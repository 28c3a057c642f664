#pragma once

#include <functional>

#include <QStringList>

// What the settings window and its language page need of the program's
// settings file and device lists; the main window binds them to its settings
// writers and microphone list. An unset member does nothing (or lists
// nothing).
struct SettingsWindowStore {
    // Writes the window's keys from the process-wide values and syncs; false
    // when the file was not written (the writer has logged it).
    std::function<bool()> save;
    // Sets the reset values in the process-wide values and writes them.
    std::function<void(bool microphoneExists)> reset;
    // Stores the interface language index ("CacheInfo/lastlanguage").
    std::function<bool(int index)> saveLanguage;
    // Display names of the physical microphones, in list order.
    std::function<QStringList()> microphoneNames;
};
