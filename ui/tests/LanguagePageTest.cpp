#include <array>

#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/hub/ProcessValues.h"
#include "ui/dialogs/ZivaVuvoDialog.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/dialogs/testNotification.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/CustomToolTip.h"
#include "ui/panels/AboutWidget.h"
#include "ui/panels/UserInfoWidget.h"
#include "ui/panels/techSupWidget.h"
#include "ui/settings/LanguageItemWidget.h"
#include "ui/settings/LanguageSettingPage.h"
#include "ui/settings/LanguageTable.h"
#include "ui/settings/SelectionIndicator.h"
#include "ui/settings/SettingWidget.h"
#include "ui/settings/SwitchModeWidget.h"
#include "ui/tests/UiTestApp.h"

namespace {

// The translation file and web code of every language index.
// Every flag is drawn at the size it is shown: the full picture's size
// fitted into 18 x 18 (as shrinking the full-size picture gives), looking
// like the full picture shrunk (mean colour within a few steps; details
// such as emblems are drawn, not averaged, at this size).
TEST(LanguageFlags, DrawnAtTheirShownSize) {
    uitest::app();
    const auto meanColour = [](const QImage& image) {
        double sum[3] = {};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                sum[0] += c.red();
                sum[1] += c.green();
                sum[2] += c.blue();
            }
        }
        const double n = static_cast<double>(image.width()) * image.height();
        return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
    };
    for (const LanguageRow& row : languageRows()) {
        const QString code = QString::fromLatin1(row.flagCode);
        const QString path = LanguageItemWidget::findFlagIconPath(code);
        ASSERT_FALSE(path.isEmpty()) << row.flagCode;
        const QImage drawn = LanguageItemWidget::flagPicture(code).toImage();
        const QImage shrunk =
            QImage(path).scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ASSERT_EQ(drawn.size(), shrunk.size()) << row.flagCode;
        const auto a = meanColour(drawn);
        const auto b = meanColour(shrunk);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a[c], b[c], 12.0) << row.flagCode << " channel " << c;
        }
    }
}

TEST(LanguageTable, FilesAndWebCodes) {
    struct Row {
        const char* word;
        const char* web;
    };
    const Row rows[kLanguageCount] = {
        {"English", "en"},
        {"zh_Simplified", "zh-CN"},
        {"zh_Traditional", "zh-TW"},
        {"Indonesia", "id"},
        {"Malaysia", "ms"},
        {"Thailand", "th"},
        {"Vietnam", "vi"},
        {"Philippines", "fil"},
        {"Myanmar", "en"},
        {"Spain", "es"},
        {"Portugal", "pt"},
        {"Arab", "ar"},
        {"Japan", "ja"},
        {"Turkey", "tr"},
        {"Italy", "it"},
        {"German", "de"},
        {"France", "fr"},
        {"Korea", "ko"},
        {"Russia", "ru"},
        {"Poland", "pl"},
        {"Dutch", "nl"},
        {"India", "hi"},
        {"Urdu", "ur"},
        {"Bangladesh", "bn"},
        {"Persia", "fa"},
    };
    for (int i = 0; i < kLanguageCount; ++i) {
        EXPECT_EQ(
            translationFilePath(QStringLiteral("/app"), i),
            QStringLiteral("/app/translations/morvane_%1.qm").arg(QLatin1String(rows[i].word)));
        EXPECT_STREQ(languageRows()[static_cast<size_t>(i)].webCode, rows[i].web) << i;
        EXPECT_EQ(isRightToLeftLanguage(i), i == 11 || i == 22 || i == 24) << i;
    }
    EXPECT_TRUE(translationFilePath(QStringLiteral("/app"), 25).isEmpty());
    EXPECT_TRUE(translationFilePath(QStringLiteral("/app"), -1).isEmpty());
}

class LanguageSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = std::make_unique<LanguageSettingPage>();
        page_->setLanguageStore([this](int index) {
            stored_.append(index);
            return true;
        });
        webLanguageCode() = QStringLiteral("en");
    }
    void TearDown() override {
        page_.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    uitest::HubScope scope_;
    std::unique_ptr<LanguageSettingPage> page_;
    QList<int> stored_;
};

// The stored index arrives with getDefaultLangSig; only a valid, new index
// switches, and a switch stores its index, sets the web code and tells the
// windows.
TEST_F(LanguageSwitch, OnlyValidNewIndexesSwitch) {
    QSignalSpy changed(&scope_.hub, &OzraIntermidate::signalLanguageChanged);
    struct Step {
        int index;
        bool switches;
        const char* web;
    };
    const Step steps[] = {
        {25, false, "en"}, {-1, false, "en"}, {0, true, "en"},  {0, false, "en"},
        {15, true, "de"},  {8, true, "en"},   {11, true, "ar"}, {1, true, "zh-CN"},
    };
    int switches = 0;
    for (const Step& s : steps) {
        emit scope_.hub.getDefaultLangSig(s.index);
        switches += s.switches ? 1 : 0;
        EXPECT_EQ(changed.count(), switches) << s.index;
        EXPECT_EQ(stored_.size(), switches) << s.index;
        EXPECT_EQ(webLanguageCode(), QLatin1String(s.web)) << s.index;
        if (s.switches) {
            EXPECT_EQ(page_->currentLanguageIndex(), s.index);
            EXPECT_EQ(changed.last().first().toInt(), s.index);
            EXPECT_EQ(page_->selectedNameLabel()->text(),
                      QString::fromUtf8(languageRows()[static_cast<size_t>(s.index)].nativeName));
            EXPECT_TRUE(page_->isTranslatorInstalled()) << s.index;
        }
    }
    for (LanguageItemWidget* row : page_->languageRowWidgets()) {
        EXPECT_EQ(row->mark()->isChecked(), row->index() == 1);
    }
}

// Before any switch nothing is checked and the texts are the sources.
TEST_F(LanguageSwitch, OutOfRangeStartKeepsSourceTexts) {
    emit scope_.hub.getDefaultLangSig(25);
    EXPECT_EQ(page_->currentLanguageIndex(), -1);
    EXPECT_FALSE(page_->isTranslatorInstalled());
    EXPECT_TRUE(page_->selectedNameLabel()->text().isEmpty());
    EXPECT_TRUE(stored_.isEmpty());
    exitWidget dialog;
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("确认"));
}

// A language without its file still switches: the source texts show, the
// selection box names the language and the index is stored.
TEST_F(LanguageSwitch, MissingFileStillSwitchesAndStores) {
    QTemporaryDir empty;
    page_->setTranslationsFolder(empty.path());
    exitWidget dialog;
    emit scope_.hub.getDefaultLangSig(15);
    EXPECT_EQ(page_->currentLanguageIndex(), 15);
    EXPECT_FALSE(page_->isTranslatorInstalled());
    EXPECT_EQ(stored_, QList<int>{15});
    EXPECT_EQ(webLanguageCode(), QStringLiteral("de"));
    EXPECT_EQ(page_->selectedNameLabel()->text(), QStringLiteral("Deutsch"));
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("确认"));
}

// Every registered window retranslates inside the hub signal, one after the
// other in connection order: a receiver connected before them all still
// sees the old language, one connected after them sees every window in the
// new one.
TEST_F(LanguageSwitch, EveryWindowRetranslatesInOrder) {
    struct Probe {
        const char* name;
        std::function<QString()> text;
        QString german;
    };
    QStringList seenFirst;
    QStringList seenLast;
    QList<Probe> probes;
    std::function<QStringList()> snapshot;
    QObject first;
    QObject::connect(&scope_.hub, &OzraIntermidate::signalLanguageChanged, &first, [&] {
        // The settings window's own page switches too: keep
        // what the first emission showed.
        if (seenFirst.isEmpty()) {
            seenFirst = snapshot();
        }
    });

    SettingWidget settings;
    AboutWidget about;
    exitWidget exit;
    ZivaVuvoDialog suggestion;
    UserInfoWidget account;
    techSupWidget support;
    CustomToolTip* tip = CustomToolTip::instance();
    QWidget target;
    target.setToolTip(QStringLiteral("关闭"));
    tip->showTip(target.toolTip(), &target, QPoint(10, 10));
    target.setToolTip(QCoreApplication::translate("TeskarTextDef", "关闭"));

    probes = {
        {"SettingWidget", [&] { return settings.form().resetDefaultBtn->text(); },
         QStringLiteral("Standard wiederherstellen")},
        {"SwitchModeWidget", [&] { return settings.form().switchModeWidget->okButton()->text(); },
         QStringLiteral("Bestätigen")},
        {"AboutWidget", [&] { return about.downloadLink()->text(); },
         QStringLiteral("Von der Website laden")},
        {"exitWidget", [&] { return exit.confirmButton()->text(); }, QStringLiteral("Bestätigen")},
        {"ZivaVuvoDialog", [&] { return suggestion.titleLabel()->text(); },
         QStringLiteral("Nicht angemeldet")},
        {"UserInfoWidget", [&] { return account.logoutButton()->text(); },
         QStringLiteral("Abmelden")},
        {"techSupWidget", [&] { return support.windowTitle(); },
         QStringLiteral("Technischer Support")},
    };
    snapshot = [&] {
        QStringList texts;
        for (const Probe& p : probes) {
            texts.append(p.text());
        }
        return texts;
    };
    QObject last;
    QObject::connect(&scope_.hub, &OzraIntermidate::signalLanguageChanged, &last, [&] {
        if (seenLast.isEmpty()) {
            seenLast = snapshot();
        }
    });
    const QStringList before = snapshot();

    // The tooltip follows its target's tooltip, rewritten in the new language.
    QObject::connect(&scope_.hub, &OzraIntermidate::signalLanguageChanged, &target, [&] {
        target.setToolTip(QCoreApplication::translate("TeskarTextDef", "关闭"));
    });

    emit scope_.hub.getDefaultLangSig(15);
    EXPECT_EQ(seenFirst, before);
    for (int i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(seenLast[i], probes[i].german) << probes[i].name;
        EXPECT_EQ(probes[i].text(), probes[i].german) << probes[i].name;
    }
    tip->hideTip();
}

// Arabic, Urdu and Persian lay the windows out right to left: hand-placed
// controls are mirrored, and back again for a left-to-right language.
TEST_F(LanguageSwitch, RightToLeftLanguagesMirrorTheCards) {
    emit scope_.hub.getDefaultLangSig(0);
    exitWidget dialog;
    const QRect ltrCancel = dialog.cancelButton()->geometry();
    emit scope_.hub.getDefaultLangSig(11);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    testNotification notice;
    notice.setMsgCode(kMsgNotSignedIn);
    EXPECT_EQ(notice.okButton()->text(), QStringLiteral("حسنًا"));
    const QRect rtlCancel = dialog.cancelButton()->geometry();
    EXPECT_EQ(rtlCancel.x(), 300 - ltrCancel.x() - ltrCancel.width());
    emit scope_.hub.getDefaultLangSig(16);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(dialog.cancelButton()->geometry(), ltrCancel);
}

// The list opens and closes with presses on the selection box, closes on a
// press elsewhere and when a row is chosen.
TEST_F(LanguageSwitch, ListOpensAndCloses) {
    page_->resize(281, 271);
    page_->show();
    emit scope_.hub.getDefaultLangSig(20);
    QTest::mousePress(page_->selectionBox(), Qt::LeftButton);
    EXPECT_TRUE(page_->isListOpen());
    QTest::mousePress(page_->selectionBox(), Qt::LeftButton);
    EXPECT_FALSE(page_->isListOpen());
    QTest::mousePress(page_->selectionBox(), Qt::LeftButton);
    ASSERT_TRUE(page_->isListOpen());
    QWidget elsewhere;
    elsewhere.resize(20, 20);
    elsewhere.move(page_->mapToGlobal(QPoint(0, 0)) + QPoint(400, 400));
    elsewhere.show();
    QTest::mousePress(&elsewhere, Qt::LeftButton);
    EXPECT_FALSE(page_->isListOpen());
    QTest::mousePress(page_->selectionBox(), Qt::LeftButton);
    QSignalSpy changed(&scope_.hub, &OzraIntermidate::signalLanguageChanged);
    QTest::mousePress(page_->languageRowWidgets()[20], Qt::LeftButton);  // already applied
    EXPECT_FALSE(page_->isListOpen());
    EXPECT_EQ(changed.count(), 0);
}

}  // namespace
