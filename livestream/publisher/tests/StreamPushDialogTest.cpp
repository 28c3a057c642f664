// The push settings dialog offscreen, on a real settings file and secret
// store. With OZRA_SCREENSHOT_DIR set (and a real display, e.g. Xvfb) the
// dialog's looks are written there as PNG files for a person to look at.

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <gtest/gtest.h>

#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "livestream/publisher/dialog/StreamPushDialog.h"
#include "livestream/publisher/endpoints/StreamEndpointStore.h"
#include "platform/secret/SecretStore.h"
#include "shell/hub/ProcessValues.h"

namespace livestream {
namespace {

// Creates the one QApplication of the process on first use and keeps it until exit. Qt refers to
// argc and argv for as long as the application lives, so they are static too. A second instance is
// not allowed, hence the static pointer shared by all tests.
QApplication& app() {
    static int argc = 1;
    static char name[] = "publisher-dialog-test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        // The platform plugin is chosen while QApplication is constructed, so the variable must be
        // set before that. With a screenshot folder given, the real display is left in use.
        if (qEnvironmentVariableIsEmpty("OZRA_SCREENSHOT_DIR")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// Does nothing unless the folder variable is set, so tests may call it freely; their checks do not
// depend on it.
void screenshot(QWidget& widget, const char* name) {
    const QString folder = qEnvironmentVariable("OZRA_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    // Lets pending layout and paint work finish, so that the picture shows the settled state.
    QApplication::processEvents();
    widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Answers the next delete confirmation (accept or refuse) once it is shown.
void answerConfirmation(bool accept) {
    // Must be queued before the step that opens the confirmation. That step returns only with the
    // answer given, so the click has to come from the event loop running meanwhile.
    QTimer::singleShot(0, [accept] {
        QWidget* modal = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("streamDeleteConfirmation") &&
                widget->isVisible()) {
                modal = widget;
            }
        }
        // The timer can fire early, for example while the test still waits for the context menu.
        // It then queues itself again until the confirmation is visible.
        if (modal == nullptr) {
            answerConfirmation(accept);
            return;
        }
        screenshot(*modal, "delete-confirmation");
        modal
            ->findChild<QPushButton*>(accept ? "deleteConfirmDeleteButton"
                                             : "deleteConfirmCancelButton")
            ->click();
    });
}

// The chip's context menu once it is on screen; null when none shows.
QMenu* shownMenu() {
    QMenu* menu = nullptr;
    // Handles events on each round, since the menu can appear only while the event loop gets to
    // run.
    livestream::testing::waitFor([&] {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* m = qobject_cast<QMenu*>(w); m != nullptr && m->isVisible()) {
                menu = m;
            }
        }
        return menu != nullptr;
    });
    return menu;
}

// Drives the dialog as a user would, by filling fields and clicking, and reads it back through
// object names and dynamic properties. A test stores presets first and builds the dialog
// afterwards, because the dialog takes its chips and fields from the settings when it opens.
// Results are then checked on screen and, where saving matters, by loading the settings again.
class StreamPushDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No widget may be created before a QApplication exists, so this comes first.
        app();
        settings_ = std::make_unique<QSettings>(QString::fromStdString(folder_.file("morvane.ini")),
                                                QSettings::IniFormat);
        appSettings() = settings_.get();
        setStreamKeySecretStore(&secrets_);
    }
    void TearDown() override {
        setStreamKeySecretStore(nullptr);
        appSettings() = nullptr;
    }
    // Preset i gets the id "id-i" and the name "Platform i", so a chip's text tells which stored
    // entry it stands for. The selected index must be below the count; with a count of 0 the
    // selection is an empty id. A failed assertion ends only this helper, not the calling test.
    void storePresets(int count, int selected = 0) {
        QList<StreamPushPreset> presets;
        for (int i = 0; i < count; ++i) {
            StreamPushPreset p;
            p.id = QString("id-%1").arg(i);
            p.name = QString("Platform %1").arg(i);
            p.server = QString("rtmp://ingest%1.example.test/live").arg(i);
            p.streamKey = QString("key-%1").arg(i);
            presets.append(p);
        }
        ASSERT_TRUE(saveStreamPushPresets(presets, count > 0 ? presets[selected].id : QString()));
    }
    // Row 0 is the name, 1 the server and 2 the key. Only the key is found by its object name; the
    // other two are told apart by their order among the dialog's children, so adding or reordering
    // line edits changes what these rows mean.
    static QLineEdit* field(StreamPushDialog& d, int row) {
        const auto edits = d.findChildren<QLineEdit*>();
        QLineEdit* key = d.findChild<QLineEdit*>("streamKeyEdit");
        QList<QLineEdit*> plain;
        for (QLineEdit* e : edits) {
            if (e != key) {
                plain.append(e);
            }
        }
        return row == 2 ? key : plain.at(row);
    }
    // Gives the chip texts in child order, the selected one in brackets. The "+ 新建" button is a
    // chip too, so three presets give four texts. Visibility is asked relative to the dialog, so a
    // chip scrolled out of view still counts while a hidden one does not.
    static QStringList chips(StreamPushDialog& d) {
        QStringList texts;
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            if (b->property("presetChip").toBool() && b->isVisibleTo(&d)) {
                texts.append(b->property("selected").toBool() ? "[" + b->text() + "]" : b->text());
            }
        }
        return texts;
    }
    // A hidden label reads as no status, so text left over in it is not mistaken for a message.
    static QString status(StreamPushDialog& d) {
        auto* label = d.findChild<QLabel*>("streamStatusMessage");
        return label->isHidden() ? QString() : label->text();
    }
    static void click(StreamPushDialog& d, const char* name) {
        d.findChild<QPushButton*>(name)->click();
    }
    // Compares with the text on the button, so a chip whose name is shortened can't be found here
    // by its full name; tests look for such a chip by its tooltip. It returns right after the
    // click, because a click may change the chips that the list points to.
    static void clickChip(StreamPushDialog& d, const QString& text) {
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            if (b->property("presetChip").toBool() && b->isVisibleTo(&d) && b->text() == text) {
                b->click();
                return;
            }
        }
        ADD_FAILURE() << "no chip " << text.toStdString();
    }

    livestream::testing::TempFolder folder_;
    platform::SecretStore secrets_{folder_.file("protected-store.key")};
    std::unique_ptr<QSettings> settings_;
};

// Contrasts the two states the dialog can open in. Without presets it is ready for a new one and
// the button says "save"; with a stored selection that preset fills the fields and the button says
// "update". The first dialog is closed by its block before the presets are stored.
TEST_F(StreamPushDialogTest, OpensEmptyOrOnTheStoredSelection) {
    {
        StreamPushDialog dialog;
        dialog.show();
        EXPECT_EQ(chips(dialog), QStringList{"+ 新建"});
        EXPECT_EQ(dialog.findChild<QLabel*>("streamPresetCount")->text(), "0 个");
        EXPECT_EQ(dialog.findChild<QPushButton*>("streamSaveButton")->text(), "保存预设");
        EXPECT_TRUE(field(dialog, 0)->text().isEmpty());
        // 480 x 360, taller by what the wrapped field hints need.
        EXPECT_EQ(dialog.width(), 480);
        EXPECT_GE(dialog.height(), 360);
        screenshot(dialog, "push-dialog-empty");
    }
    storePresets(3, 1);
    StreamPushDialog dialog;
    dialog.show();
    EXPECT_EQ(chips(dialog), (QStringList{"Platform 0", "[Platform 1]", "Platform 2", "+ 新建"}));
    EXPECT_EQ(field(dialog, 0)->text(), "Platform 1");
    EXPECT_EQ(field(dialog, 1)->text(), "rtmp://ingest1.example.test/live");
    EXPECT_EQ(field(dialog, 2)->text(), "key-1");
    EXPECT_EQ(field(dialog, 2)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.findChild<QPushButton*>("streamSaveButton")->text(), "更新预设");
    screenshot(dialog, "push-dialog-three-presets");
}

// Each row breaks one rule and expects its text. All rows share one dialog, so accepted presets
// pile up: A, B and C are stored, and the final "c" clashes with C because names are compared
// without regard to case. Refused rows store nothing, which is why "A" can be tried again and
// again.
TEST_F(StreamPushDialogTest, ValidationNamesTheFirstFailingRule) {
    struct Case {
        QString name;
        QString server;
        QString status;  // empty: saved
    };
    // The long address has 9 + 2040 = 2049 characters, one over the limit. The accepted rows show
    // that the scheme may be in capitals, that a path is not required and that blanks around the
    // address are ignored.
    const Case cases[] = {
        {"", "rtmp://h/app", "请输入平台名称。"},
        {QString(81, 'n'), "rtmp://h/app", "平台名称不能超过 80 个字符。"},
        {"A", "  ", "请输入推流服务器地址。"},
        {"A", "rtmp://h/" + QString(2040, 'a'), "服务器地址过长。"},
        {"A", "rtmp://h/ap p", "服务器地址不能包含空白字符。"},
        {"A", "http://h/app", "请输入有效的 rtmp:// 或 rtmps:// 地址。"},
        {"A", "rtmp:///app", "请输入有效的 rtmp:// 或 rtmps:// 地址。"},
        {"A", "RTMPS://h/app", ""},
        {"B", "rtmp://h", ""},
        {"C", "  rtmp://h/app  ", ""},
        {"c", "rtmp://h/app", "已存在同名预设，请使用其他名称。"},
    };
    StreamPushDialog dialog;
    dialog.show();
    for (const Case& c : cases) {
        // Returns to the new-preset state each time. Without it, a row after a successful save
        // would update that preset instead of adding one, and the duplicate-name row would be a
        // plain rename.
        clickChip(dialog, "+ 新建");
        field(dialog, 0)->setText(c.name);
        field(dialog, 1)->setText(c.server);
        click(dialog, "streamSaveButton");
        EXPECT_EQ(status(dialog), c.status.isEmpty() ? QString("预设已保存。") : c.status)
            << c.server.left(30).toStdString();
        EXPECT_EQ(dialog.findChild<QLabel*>("streamStatusMessage")->property("error").toBool(),
                  !c.status.isEmpty());
    }
    // Renaming the selected preset to its own name in another case is fine.
    clickChip(dialog, "C");
    // The duplicate check must leave out the preset being edited, or a change of case alone would
    // be refused as a clash with itself.
    field(dialog, 0)->setText("c");
    click(dialog, "streamSaveButton");
    EXPECT_EQ(status(dialog), "预设已更新。");
    screenshot(dialog, "push-dialog-saved");
    // An address with an unsupported scheme, entered to have the error look on screen for the
    // picture.
    field(dialog, 1)->setText("ftp://x");
    click(dialog, "streamSaveButton");
    screenshot(dialog, "push-dialog-error");
}

TEST_F(StreamPushDialogTest, ChipsWrapAndTheDialogGrowsAndShrinks) {
    storePresets(3);
    StreamPushDialog dialog;
    dialog.show();
    auto* scroll = dialog.findChild<QScrollArea*>("streamPresetScroll");
    EXPECT_EQ(scroll->height(), 34);
    const int opened = dialog.height();
    EXPECT_GE(opened, 360);
    // The middle of the dialog before it grows. Growing by 30 has to move the top edge up by 15
    // for this point to stay where it is.
    const QPoint centre =
        dialog.frameGeometry().topLeft() + QPoint(dialog.width() / 2, dialog.height() / 2);

    clickChip(dialog, "+ 新建");
    field(dialog, 0)->setText("Platform with a rather long name");
    field(dialog, 1)->setText("rtmp://four.example.test/live");
    click(dialog, "streamSaveButton");
    // Five chips need two lines: 26 + 6 + 26 = 58, plus 6.
    EXPECT_EQ(scroll->height(), 64);
    // The whole gain in height goes to the chip area, 64 - 34 = 30, so the fields below keep their
    // size.
    EXPECT_EQ(dialog.height(), opened + 64 - 34);
    EXPECT_EQ(dialog.frameGeometry().topLeft() + QPoint(dialog.width() / 2, dialog.height() / 2),
              centre);
    bool elided = false;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        // The tooltip holds the full name even when the button text is cut, which makes it the
        // dependable way to find a chip. A shortened text ends with the single ellipsis character.
        if (b->toolTip() == "Platform with a rather long name") {
            elided = b->text() != b->toolTip() && b->text().endsWith(QChar(0x2026));
        }
    }
    EXPECT_TRUE(elided);
    screenshot(dialog, "push-dialog-two-lines");

    // Queued now, because the menu action below opens the confirmation and the checks after it
    // expect the deletion to be complete.
    answerConfirmation(true);
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->toolTip() == "Platform with a rather long name" && b->isVisibleTo(&dialog)) {
            // Sends the signal that a right click would cause, so no mouse event or pointer
            // position is needed.
            emit b->customContextMenuRequested(QPoint(2, 2));
        }
    }
    // The context menu offers one action; choose it.
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    screenshot(*menu, "push-dialog-chip-menu");
    menu->actions().first()->trigger();
    // Back to four chips on one line, the dialog must return to its opening height and not keep
    // the extra 30.
    EXPECT_EQ(scroll->height(), 34);
    EXPECT_EQ(dialog.height(), opened);
    EXPECT_EQ(status(dialog), "预设已删除。");
}

// Every case starts from freshly stored presets and a new dialog. The selection moves only if the
// selected preset itself goes: to the one that takes its place, to the new last one, or to none.
TEST_F(StreamPushDialogTest, DeletingMovesTheSelectionAsTheUserExpects) {
    struct Case {
        int presets;
        int selected;
        int deleted;
        bool confirm;
        QString selectedAfter;  // "" for the new-preset state
        QString nameFieldAfter;
    };
    const Case cases[] = {
        {3, 1, 1, true, "Platform 2", "Platform 2"},   // middle: the next moves in
        {3, 2, 2, true, "Platform 1", "Platform 1"},   // last: the new last
        {1, 0, 0, true, "", ""},                       // only one: new-preset state
        {3, 0, 2, true, "Platform 0", "typed"},        // another one: fields stay
        {3, 1, 1, false, "Platform 1", "Platform 1"},  // refused: nothing changes
    };
    for (const Case& c : cases) {
        settings_->remove("Streaming");
        storePresets(c.presets, c.selected);
        StreamPushDialog dialog;
        dialog.show();
        // Unsaved text is typed only when another preset will be deleted. In the case {3, 0, 2} it
        // must still be in the field afterwards, while deleting the selected preset refills the
        // fields.
        if (c.deleted != c.selected) {
            field(dialog, 0)->setText("typed");
        }
        answerConfirmation(c.confirm);
        QPushButton* chip = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->toolTip() == QString("Platform %1").arg(c.deleted) && b->isVisibleTo(&dialog)) {
                chip = b;
            }
        }
        ASSERT_NE(chip, nullptr);
        emit chip->customContextMenuRequested(QPoint(2, 2));
        QMenu* menu = shownMenu();
        ASSERT_NE(menu, nullptr);
        menu->actions().first()->trigger();
        // A menu left visible could be taken by shownMenu for the one of the next case.
        menu->close();
        QString selectedChip;
        for (const QString& text : chips(dialog)) {
            if (text.startsWith('[')) {
                // Takes off the brackets added by chips(), so "[Platform 2]" becomes "Platform 2".
                // With no chip selected the string stays empty, which is how the table writes the
                // new-preset state.
                selectedChip = text.mid(1, text.size() - 2);
            }
        }
        EXPECT_EQ(selectedChip, c.selectedAfter) << c.presets << c.selected << c.deleted;
        EXPECT_EQ(field(dialog, 0)->text(), c.nameFieldAfter) << c.presets << c.selected;
        // One is added for "+ 新建" and one taken away for a confirmed deletion: three presets leave
        // 3 chips, or 4 when the deletion is refused.
        EXPECT_EQ(chips(dialog).size(), c.presets + 1 - (c.confirm ? 1 : 0));
    }
}

// Pushing takes what is in the fields, trimmed, without saving it to the preset. What it does
// store is the selection, so the dialog opens on that preset next time.
TEST_F(StreamPushDialogTest, PushingUsesTheFieldsAndRecordsTheSelection) {
    storePresets(2, 0);
    StreamPushDialog dialog;
    dialog.show();
    clickChip(dialog, "Platform 1");
    field(dialog, 2)->setText("  typed-but-unsaved  ");
    click(dialog, "streamPushButton");
    // The dialog is shown without a modal loop, so its result can be read directly after the
    // click.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.serverUrl(), "rtmp://ingest1.example.test/live");
    EXPECT_EQ(dialog.streamKey(), "typed-but-unsaved");
    EXPECT_EQ(settings_->value("Streaming/SelectedPresetIdV1").toString(), "id-1");
    QList<StreamPushPreset> presets;
    QString selected;
    ASSERT_TRUE(loadStreamPushPresets(&presets, &selected));
    // Read back from the settings: the typed key went to the caller only, and the stored preset
    // still has its own.
    EXPECT_EQ(presets[1].streamKey, "key-1");
}

// Carries the store's promise through the dialog: an empty key field that the user did not touch
// must not wipe a key this user can't read. Only the name is edited, and the first user then finds
// "key-0" under the new name.
TEST_F(StreamPushDialogTest, AKeyThatDidNotDecryptSurvivesSavingTheDialog) {
    storePresets(1, 0);
    platform::SecretStore otherUser(folder_.file("other/protected-store.key"));
    setStreamKeySecretStore(&otherUser);
    {
        StreamPushDialog dialog;
        dialog.show();
        EXPECT_EQ(status(dialog), QStringLiteral("当前 Windows 用户无法解密已保存的推流密钥。"));
        EXPECT_TRUE(field(dialog, 2)->text().isEmpty());
        field(dialog, 0)->setText("Renamed");
        click(dialog, "streamSaveButton");
        EXPECT_EQ(status(dialog), "预设已更新。");
    }
    // Puts the first user's store back, which the final load needs to decrypt the key. It also
    // stops the process-wide pointer from referring to a local object that ends with this test.
    setStreamKeySecretStore(&secrets_);
    QList<StreamPushPreset> presets;
    QString selected;
    ASSERT_TRUE(loadStreamPushPresets(&presets, &selected));
    EXPECT_EQ(presets[0].name, "Renamed");
    EXPECT_EQ(presets[0].streamKey, "key-0");
}

// The tooltip names what the next click will do, not the present state: with the key shown it
// offers to hide it.
TEST_F(StreamPushDialogTest, KeyVisibilityToggles) {
    StreamPushDialog dialog;
    dialog.show();
    auto* button = dialog.findChild<QPushButton*>("keyVisibilityButton");
    EXPECT_FALSE(button->icon().isNull());
    field(dialog, 2)->setText("visible-key");
    button->click();
    EXPECT_EQ(field(dialog, 2)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(button->toolTip(), "隐藏推流密钥");
    screenshot(dialog, "push-dialog-key-shown");
    button->click();
    EXPECT_EQ(field(dialog, 2)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(button->toolTip(), "显示推流密钥");
}

// In a right-to-left language the chip row starts at the right: the preset
// chips, then "+ 新建" to their left, and a second line again from the right.
TEST_F(StreamPushDialogTest, ChipRowsRunFromTheRightInRightToLeftLanguages) {
    // Four presets plus "+ 新建" make five chips, enough to push the last one onto a second line.
    storePresets(4, 0);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        // Set before the dialog is built, so that it is laid out in this direction from the start.
        QApplication::setLayoutDirection(direction);
        StreamPushDialog dialog;
        dialog.show();
        QApplication::processEvents();
        QList<QPushButton*> row;
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->property("presetChip").toBool() && b->isVisibleTo(&dialog)) {
                row.append(b);
            }
        }
        ASSERT_EQ(row.size(), 5);
        // Chips sit inside a scroll area, so positions are compared in global coordinates, where
        // they and the card share one origin.
        const auto at = [](QPushButton* b) { return b->mapToGlobal(QPoint(0, 0)); };
        QPushButton* first = row[0];
        QPushButton* second = row[1];
        QPushButton* wrapped = row[4];  // "+ 新建" on the second line
        ASSERT_EQ(wrapped->text(), "+ 新建");
        EXPECT_EQ(at(first).y(), at(second).y());
        EXPECT_GT(at(wrapped).y(), at(first).y());
        // Only the width is taken from this rectangle. Its position is relative to the parent
        // widget, so the left edge is mapped to global coordinates separately.
        const QRect card = dialog.findChild<QScrollArea*>("streamPresetScroll")->geometry();
        const int cardLeft =
            dialog.findChild<QScrollArea*>("streamPresetScroll")->mapToGlobal(QPoint(0, 0)).x();
        // Two independent signs of direction: the order of the first two chips, and the half of
        // the card in which the second line starts. A row merely pushed to one side would fail the
        // first.
        if (direction == Qt::RightToLeft) {
            EXPECT_GT(at(first).x(), at(second).x());
            EXPECT_GT(at(wrapped).x(), cardLeft + card.width() / 2) << "starts at the right";
        } else {
            EXPECT_LT(at(first).x(), at(second).x());
            EXPECT_LT(at(wrapped).x(), cardLeft + card.width() / 2);
        }
    }
    // The direction belongs to the whole application, so it is set back for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// The explanations of the server and key fields stand whole: no field's
// placeholder is cut, and each hint shows all its lines, also when the
// dialog opens with its chips on two lines.
TEST_F(StreamPushDialogTest, FieldHintsAreShownWhole) {
    int oneLineHeight = 0;
    // The order matters: the pass without presets records the one-line height against which the
    // second pass is measured.
    for (const int stored : {0, 4}) {
        SCOPED_TRACE(stored);
        if (stored > 0) {
            storePresets(stored);
        }
        StreamPushDialog dialog;
        dialog.show();
        QApplication::processEvents();
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
            const QString placeholder = edit->placeholderText();
            if (!placeholder.isEmpty()) {
                // The width left for text: an edit 400 pixels wide has 400 - 20 - 24 = 356 for its
                // placeholder.
                const int room = edit->width() - 2 * 10 - 24;  // padding, clear button
                EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(placeholder), room)
                    << placeholder.toStdString();
            }
        }
        QStringList hints;
        for (QLabel* hint : dialog.findChildren<QLabel*>("streamFieldHint")) {
            ASSERT_TRUE(hint->isVisible());
            hints << hint->text();
            EXPECT_TRUE(hint->wordWrap());
            // Asks the label how tall its wrapped text must be at the width it was really given. A
            // smaller height would cut off the last line.
            EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()))
                << hint->text().toStdString();
            if (hint->text().contains("rtmps://")) {
                // One example address a line, neither broken.
                const QFontMetrics metrics(hint->font());
                EXPECT_EQ(hint->text().count('\n'), 1);
                // One line break means two lines if nothing wraps. The text is measured at the
                // label's width, with ample height, so an address broken in the middle would add a
                // third line and exceed the bound.
                EXPECT_LE(metrics
                              .boundingRect(QRect(0, 0, hint->width(), 10000), Qt::TextWordWrap,
                                            hint->text())
                              .height(),
                          2 * metrics.lineSpacing())
                    << hint->text().toStdString();
            }
        }
        // Also guards the loop above, which would pass without checking a thing if no label had
        // the expected name.
        ASSERT_EQ(hints.size(), 2);
        EXPECT_TRUE(hints.join(' ').contains("rtmps://")) << hints.join(' ').toStdString();
        EXPECT_TRUE(hints.join(' ').contains("可留空")) << hints.join(' ').toStdString();
        const int chipExtra = dialog.findChild<QScrollArea*>("streamPresetScroll")->height() - 34;
        if (stored == 0) {
            EXPECT_EQ(chipExtra, 0);
            oneLineHeight = dialog.height();
        } else {
            // Five chips on two lines: the dialog is taller by the second
            // line only.
            EXPECT_EQ(chipExtra, 30);
            // Compares with the height from the first pass, so hints squeezed or stretched to make
            // room for the second chip line would show up here.
            EXPECT_EQ(dialog.height(), oneLineHeight + chipExtra);
        }
    }
}

}  // namespace
}  // namespace livestream
