#pragma once

#include <array>

#include <QString>

// The 25 interface languages in their fixed order; the index is the language
// index of the settings file ("CacheInfo/lastlanguage"), of the hub's
// getDefaultLangSig / signalLanguageChanged and of the language page's rows.
struct LanguageRow {
    const char* nativeName;  // UTF-8: the language's own name
    const char* sourceName;  // Chinese source text of its name ("TeskarTextDef")
    const char* flagCode;    // flag picture ":/images/flags/<code>.svg"
    const char* fileWord;    // translations/morvane_<word>.qm
    const char* webCode;     // web page language code (webLanguageCode)
};

inline constexpr int kLanguageCount = 25;

const std::array<LanguageRow, kLanguageCount>& languageRows();

// <applicationFolder>/translations/morvane_<file word>.qm; empty outside
// 0..24.
QString translationFilePath(const QString& applicationFolder, int index);

// Right-to-left interface languages (Arabic, Urdu, Persian).
bool isRightToLeftLanguage(int index);
