/*
 * Holds the fixed table of interface languages and answers two questions by a row's position in
 * it: which translation file belongs to the language, and whether it reads from right to left.
 * That position is also what the settings file stores, so inserting or reordering rows would make
 * an index already stored select another language.
 */
#include "ui/settings/LanguageTable.h"

#include <QtGlobal>

const std::array<LanguageRow, kLanguageCount>& languageRows() {
    // The static table lives until the program ends, so the returned reference stays valid.
    // QT_TRANSLATE_NOOP only marks the Chinese name for extraction and leaves the plain literal;
    // translating it is up to the user of the row.
    static const std::array<LanguageRow, kLanguageCount> rows = {{
        {"English", QT_TRANSLATE_NOOP("TeskarTextDef", "英语"), "us", "English", "en"},
        {"简体中文", QT_TRANSLATE_NOOP("TeskarTextDef", "简体中文"), "cn", "zh_Simplified",
         "zh-CN"},
        {"繁体中文", QT_TRANSLATE_NOOP("TeskarTextDef", "繁体中文"), "hk", "zh_Traditional",
         "zh-TW"},
        {"Bahasa Indonesia", QT_TRANSLATE_NOOP("TeskarTextDef", "印尼语"), "id", "Indonesia", "id"},
        {"Bahasa Melayu", QT_TRANSLATE_NOOP("TeskarTextDef", "马来语"), "my", "Malaysia", "ms"},
        {"ไทย", QT_TRANSLATE_NOOP("TeskarTextDef", "泰语"), "th", "Thailand", "th"},
        {"Tiếng Việt", QT_TRANSLATE_NOOP("TeskarTextDef", "越南语"), "vn", "Vietnam", "vi"},
        {"Filipino", QT_TRANSLATE_NOOP("TeskarTextDef", "菲律宾语"), "ph", "Philippines", "fil"},
        // The web site has no Burmese pages: its web code is English's.
        {"မြန်မာ", QT_TRANSLATE_NOOP("TeskarTextDef", "缅甸语"), "mm", "Myanmar", "en"},
        {"Español", QT_TRANSLATE_NOOP("TeskarTextDef", "西班牙语"), "es", "Spain", "es"},
        {"Português", QT_TRANSLATE_NOOP("TeskarTextDef", "葡萄牙语"), "pt", "Portugal", "pt"},
        {"العربية", QT_TRANSLATE_NOOP("TeskarTextDef", "阿拉伯语"), "sa", "Arab", "ar"},
        {"日本語", QT_TRANSLATE_NOOP("TeskarTextDef", "日语"), "jp", "Japan", "ja"},
        {"Türkçe", QT_TRANSLATE_NOOP("TeskarTextDef", "土耳其语"), "tr", "Turkey", "tr"},
        {"Italiano", QT_TRANSLATE_NOOP("TeskarTextDef", "意大利语"), "it", "Italy", "it"},
        {"Deutsch", QT_TRANSLATE_NOOP("TeskarTextDef", "德语"), "de", "German", "de"},
        {"Français", QT_TRANSLATE_NOOP("TeskarTextDef", "法语"), "fr", "France", "fr"},
        {"한국어", QT_TRANSLATE_NOOP("TeskarTextDef", "韩语"), "kr", "Korea", "ko"},
        {"Русский", QT_TRANSLATE_NOOP("TeskarTextDef", "俄语"), "ru", "Russia", "ru"},
        {"Polski", QT_TRANSLATE_NOOP("TeskarTextDef", "波兰语"), "pl", "Poland", "pl"},
        {"Nederlands", QT_TRANSLATE_NOOP("TeskarTextDef", "荷兰语"), "nl", "Dutch", "nl"},
        {"हिन्दी", QT_TRANSLATE_NOOP("TeskarTextDef", "印地语"), "in", "India", "hi"},
        {"اردو", QT_TRANSLATE_NOOP("TeskarTextDef", "乌尔都语"), "pk", "Urdu", "ur"},
        {"বাংলা", QT_TRANSLATE_NOOP("TeskarTextDef", "孟加拉语"), "bd", "Bangladesh", "bn"},
        {"فارسی", QT_TRANSLATE_NOOP("TeskarTextDef", "波斯语"), "ir", "Persia", "fa"},
    }};
    return rows;
}

QString translationFilePath(const QString& applicationFolder, int index) {
    if (index < 0 || index >= kLanguageCount) {
        return {};
    }
    // For the folder /opt/app, index 3 gives /opt/app/translations/morvane_Indonesia.qm. Whether
    // the file exists is not checked.
    return applicationFolder + QStringLiteral("/translations/morvane_") +
           QString::fromLatin1(languageRows()[static_cast<size_t>(index)].fileWord) +
           QStringLiteral(".qm");
}

bool isRightToLeftLanguage(int index) {
    // Positions in languageRows() counted from 0: Arabic 11, Urdu 22, Persian 24. They must be
    // changed together with the table's order. An index outside the table gives false.
    return index == 11 || index == 22 || index == 24;
}
