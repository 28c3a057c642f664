// Every text the device video sources and encoders show the user has a
// translation in each of the 25 interface languages of this area's files.

#include <set>
#include <string>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>
#include <gtest/gtest.h>

#include "livestream/encoders/device/DeviceMember.h"

namespace livestream {
namespace {

// Collects the canvas text and seven texts from each device member. A set is used, so a text
// shared by several members counts once.
std::set<std::string> shownTexts() {
    std::set<std::string> texts{kCanvasText};
    for (const DeviceMemberTraits& member : kDeviceMembers) {
        for (const char* text :
             {member.sourceParametersText, member.sourceNotStoppedText, member.sourceThreadText,
              member.encoderParametersText, member.encoderRequestText, member.encoderNotStoppedText,
              member.encoderSourceNotRunningText}) {
            texts.insert(text);
        }
    }
    return texts;
}

TEST(LiveStreamTranslations, EveryShownTextIsTranslatedInEveryLanguage) {
    const QDir folder(QStringLiteral(OZRA_LIVESTREAM_TRANSLATIONS));
    const QStringList files = folder.entryList({QStringLiteral("morvane_*.ts")}, QDir::Files);
    ASSERT_EQ(files.size(), 25);
    const std::set<std::string> wanted = shownTexts();
    // Equal texts merge in the set, so this fixed number also fails when one member's text is
    // copied from another by mistake. It has to be changed when texts are added.
    ASSERT_EQ(wanted.size(), 29u);
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QXmlStreamReader xml(&file);
        std::set<std::string> translated;
        QString context;
        QString source;
        while (!xml.atEnd()) {
            // Only start tags matter. Context and source are remembered from earlier elements,
            // because a translation element does not name the text it belongs to.
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation") &&
                       context == QLatin1String("TeskarTextDef") &&
                       !xml.readElementText().trimmed().isEmpty()) {
                // Reached only for a non-empty translation in the expected context; the same
                // source text under another context does not count.
                translated.insert(source.toStdString());
            }
        }
        // The loop also ends on malformed XML, so without this check a broken file would only look
        // like missing translations.
        EXPECT_FALSE(xml.hasError())
            << name.toStdString() << ": " << xml.errorString().toStdString();
        for (const std::string& text : wanted) {
            EXPECT_EQ(translated.count(text), 1u) << name.toStdString() << ": " << text;
        }
    }
}

}  // namespace
}  // namespace livestream
