// Checks over the translation sources (resources/translations/<area>/
// morvane_<word>.ts) and the program's code: every language holds a finished
// translation of every source text of every area, and every text the code
// translates in "TeskarTextDef" is one of them.
#include <map>
#include <set>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "ui/settings/LanguageTable.h"

namespace {

// One translatable text, told apart by its context as well as its wording, so the same words in
// two contexts are two keys. The ordering compares the context first and then the source, which
// std::map and std::set need.
struct Message {
    QString context;
    QString source;
    bool operator<(const Message& other) const {
        return std::tie(context, source) < std::tie(other.context, other.source);
    }
};

struct TsFile {
    QString area;
    QString word;
    // Finished translations; an unfinished or empty one is absent.
    std::map<Message, QString> translations;
    // Holds a text whatever the state of its translation, so an unfinished message still counts as
    // one that has to be translated.
    std::set<Message> sources;
};

// Streams through one file and keeps the last context name and source it met, because a
// translation element follows them in the file and names neither itself.
TsFile readTs(const QString& path) {
    TsFile ts;
    const QFileInfo info(path);
    ts.area = info.dir().dirName();
    // A path ending in "ui/morvane_en.ts" gives the area "ui" and the word "en".
    ts.word = info.completeBaseName().mid(QStringLiteral("morvane_").size());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            message = {context, xml.readElementText()};
            ts.sources.insert(message);
        } else if (xml.name() == QLatin1String("translation")) {
            // The attributes are read before the text, because readElementText moves the reader on
            // to the end tag, where they are no longer available.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            if (type.isEmpty() && !text.isEmpty()) {
                ts.translations[message] = text;
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return ts;
}

QList<TsFile> allTsFiles() {
    QList<TsFile> files;
    QDirIterator it(QStringLiteral(OZRA_TRANSLATIONS_DIR), {QStringLiteral("morvane_*.ts")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(readTs(it.next()));
    }
    return files;
}

// A C++ string literal's value (escapes \n, \", \\ only; the texts use no
// others).
QString unescape(const QString& literal) {
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        // Stepping over the escaped character keeps it from starting an escape of its own:
        // backslash, backslash, n gives a backslash and an n, not a newline. A single backslash at
        // the very end is kept as it stands.
        if (literal[i] == QLatin1Char('\\') && i + 1 < literal.size()) {
            const QChar next = literal[++i];
            text += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
        } else {
            text += literal[i];
        }
    }
    return text;
}

TEST(TranslationSources, EveryLanguageTranslatesEverySourceText) {
    const QList<TsFile> files = allTsFiles();
    std::set<QString> words;
    std::set<QString> areas;
    std::set<Message> everySource;
    for (const TsFile& ts : files) {
        words.insert(ts.word);
        areas.insert(ts.area);
        // The union over all languages is the yardstick, so a text added to one language's file
        // alone is then demanded of the others too.
        everySource.insert(ts.sources.begin(), ts.sources.end());
    }
    for (const LanguageRow& row : languageRows()) {
        EXPECT_TRUE(words.count(QString::fromLatin1(row.fileWord))) << row.fileWord;
    }
    // Closes the other direction: a file whose word no language row uses makes the set larger and
    // fails here.
    EXPECT_EQ(words.size(), static_cast<size_t>(kLanguageCount));
    // With an empty set the coverage loop below would pass without having compared anything.
    ASSERT_FALSE(everySource.empty());
    for (const QString& word : words) {
        std::map<Message, QString> merged;
        for (const TsFile& ts : files) {
            if (ts.word != word) {
                continue;
            }
            for (const auto& [message, text] : ts.translations) {
                // A message is looked up across all areas of a language, so it may be translated
                // in any of them. emplace keeps the first text, and a later one is compared with
                // it.
                const auto [it, inserted] = merged.emplace(message, text);
                // The same text in two areas must read the same.
                EXPECT_TRUE(inserted || it->second == text)
                    << word.toStdString() << ": " << message.source.toStdString();
            }
        }
        for (const Message& message : everySource) {
            // Qt's own layout-direction key belongs to right-to-left files.
            if (message.context == QLatin1String("QGuiApplication")) {
                continue;
            }
            EXPECT_TRUE(merged.count(message))
                << word.toStdString() << " lacks " << message.context.toStdString() << " / "
                << message.source.toStdString();
        }
    }
}

TEST(TranslationSources, EveryTextOfTheCodeHasSources) {
    std::set<QString> sources;
    for (const TsFile& ts : allTsFiles()) {
        for (const Message& message : ts.sources) {
            if (message.context == QLatin1String("TeskarTextDef")) {
                sources.insert(message.source);
            }
        }
    }
    // teskarText("..."), tr8("..."), QT_TRANSLATE_NOOP("TeskarTextDef", "...") and
    // QCoreApplication::translate("TeskarTextDef", "..."), literals possibly split.
    const QRegularExpression call(QStringLiteral(
        R"re((?:\bteskarText|\btr8|QT_TRANSLATE_NOOP\s*\(\s*"TeskarTextDef"\s*,|translate\s*\(\s*"TeskarTextDef"\s*,)\s*\(?\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re"));
    // Picks the single literals out of a captured argument; the quotes stay outside the capture
    // group.
    const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    int found = 0;
    QDirIterator it(QStringLiteral(OZRA_SOURCE_DIR),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/build/")) || path.contains(QLatin1String("/tests/")) ||
            path.contains(QLatin1String("/.git/"))) {
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString code = QString::fromUtf8(file.readAll());
        // Adjacent literals are joined as the compiler joins them: "ab" "cd" is looked up as abcd.
        // The pattern wants the closing parenthesis right after the last literal, so a call that
        // passes a variable is not matched.
        for (auto match = call.globalMatch(code); match.hasNext();) {
            QString text;
            for (auto part = literal.globalMatch(match.next().captured(1)); part.hasNext();) {
                text += unescape(part.next().captured(1));
            }
            ++found;
            EXPECT_TRUE(sources.count(text)) << path.toStdString() << ": " << text.toStdString();
        }
    }
    // Fails when the pattern or the source directory no longer matches anything, which would
    // otherwise look like success.
    EXPECT_GT(found, 0);
}

}  // namespace
