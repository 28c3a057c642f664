// Every Chinese source text of the push settings (dialog and endpoint store)
// has a translation in each of the 25 interface languages, in this area's
// files or in the shared ones of the widget kit.

#include <set>
#include <string>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The string literals with CJK characters in the given source files.
std::set<QString> sourceTexts(const QStringList& files) {
    // A set, because a text that occurs in several places needs only one translation.
    std::set<QString> texts;
    // Backslash pairs are consumed as a unit, so an escaped quote does not end the literal. The
    // captured text keeps its escapes undecoded.
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    // Covers the main block of Chinese characters only; a literal with nothing but Chinese
    // punctuation is not collected.
    static const QRegularExpression cjk(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (const QString& path : files) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString code = QString::fromUtf8(file.readAll());
        for (auto it = literal.globalMatch(code); it.hasNext();) {
            const QString text = it.next().captured(1);
            if (text.contains(cjk)) {
                texts.insert(text);
            }
        }
    }
    return texts;
}

// Collects the sources that have a non-empty translation. A file that cannot be opened gives an
// empty set without failing here; its texts then show up as missing in the test below.
std::set<QString> translated(const QString& path) {
    std::set<QString> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return texts;
    }
    QXmlStreamReader xml(&file);
    // Context and source are remembered across elements, since a .ts file names the context before
    // its messages and the source before its translation.
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") &&
                   context == QLatin1String("TeskarTextDef") && !xml.readElementText().isEmpty()) {
            texts.insert(source);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString();
    return texts;
}

TEST(PublisherTranslations, EveryShownTextIsTranslatedInEveryLanguage) {
    const QString top = QStringLiteral(OZRA_SOURCE_DIR);
    const std::set<QString> wanted =
        sourceTexts({top + "/livestream/publisher/dialog/StreamPushDialog.cpp",
                     top + "/livestream/publisher/endpoints/StreamEndpointStore.cpp"});
    // Without a lower bound, a changed quoting style or an emptied source file would leave nothing
    // to look for and the test would pass.
    ASSERT_GT(wanted.size(), 30u);
    const QDir folder(top + "/resources/translations/publisher");
    const QStringList files = folder.entryList({QStringLiteral("morvane_*.ts")}, QDir::Files);
    ASSERT_EQ(files.size(), 25);
    for (const QString& name : files) {
        std::set<QString> have = translated(folder.filePath(name));
        // The shared file has the same name in the widget kit's folder; a text may come from
        // either one, so the two sets are merged before the lookup.
        const std::set<QString> shared = translated(top + "/resources/translations/ui/" + name);
        have.insert(shared.begin(), shared.end());
        for (const QString& text : wanted) {
            EXPECT_EQ(have.count(text), 1u) << name.toStdString() << ": " << text.toStdString();
        }
    }
}

}  // namespace
