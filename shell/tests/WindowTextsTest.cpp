// Every window and menu of the program in each of the 25 interface
// languages, built as the program builds them and shown (offscreen, with
// the fonts the program uses): the main window with its menu, the settings
// window (every page, the language list open), the about, support and
// account panels, the exit, sign-in suggestion, close-cast and working-mode
// dialogs, every notice, the QR sign-in, update-check and update windows,
// the preview window with its right-click, tools and camera-tier menus, and
// the push settings dialog.
// Checked in every language: every shown label, button, check box, list row
// and menu row holds its whole text (its text's width and height against
// the room the widget gives it; a text ending in "…" counts as cut unless
// the widget elides on purpose), and in the right-to-left languages every
// pair of side-by-side widgets stands in the opposite order to English.

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextDocument>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include "livestream/publisher/dialog/StreamPushDialog.h"
#include "preview/cameraWidget.h"
#include "preview/form/Ui_cameraWidget.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/hub/TestDialogMsgCode.h"
#include "shell/tests/MainWindowFixture.h"
#include "ui/account/AutoUpdateWidget.h"
#include "ui/account/qrcodewidget.h"
#include "ui/account/updatewidget.h"
#include "ui/dialogs/TestDialog.h"
#include "ui/dialogs/ZivaVuvoDialog.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/dialogs/testNotification.h"
#include "ui/kit/CustomComboBox.h"
#include "ui/panels/AboutWidget.h"
#include "ui/panels/UserInfoWidget.h"
#include "ui/panels/techSupWidget.h"
#include "ui/settings/LanguageSettingPage.h"
#include "ui/settings/LanguageTable.h"
#include "ui/settings/SettingWidget.h"
#include "ui/settings/SwitchModeWidget.h"

namespace {

using shell::testing::MainWindowFixture;

constexpr QChar kEllipsis(0x2026);

// One pass over the event queue can post further events, such as a layout request that leads to a
// resize, so a few passes are made before anything is measured.
void settle() {
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
    }
}

// Where a widget is: its object names (or class names) from the window down.
QString pathOf(const QWidget* widget) {
    QStringList parts;
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        QString part = w->objectName();
        if (part.isEmpty()) {
            // The index among the parent's children keeps unnamed siblings of one class apart.
            // Paths are compared between languages by sideBySide()'s callers, so they must not
            // depend on translated text; the index stays comparable as long as the parent's child
            // order does.
            part = QString::fromLatin1(w->metaObject()->className());
            if (const QWidget* parent = w->parentWidget()) {
                part += QLatin1Char('#') +
                        QString::number(parent->children().indexOf(const_cast<QWidget*>(w)));
            }
        }
        parts.prepend(part);
        // Stopping at the window makes the path start at the window being looked at, even when
        // that window has a parent of its own.
        if (w->isWindow()) {
            break;
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString plainText(const QString& text) {
    QString plain = text;
    // The ampersand marks the mnemonic letter and takes no room of its own: "&Save" is measured as
    // "Save".
    plain.remove(QLatin1Char('&'));
    return plain;
}

// Whether `text` fits `room` in `font`: one line unless `wrap`.
bool textFits(const QString& text, const QFont& font, const QRect& room, bool wrap, bool rich) {
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(font);
        // A QTextDocument has a margin of its own by default, which would be counted as part of
        // the text.
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (wrap) {
            document.setTextWidth(room.width());
            // After wrapping at the room's width, the ideal width is larger than the room only
            // when something cannot be broken, such as one long word. Too many lines show up in
            // the height instead.
            return document.idealWidth() <= room.width() + 1 &&
                   document.size().height() <= room.height() + 2;
        }
        return document.idealWidth() <= room.width() + 1;
    }
    const QFontMetrics metrics(font);
    if (wrap) {
        // The width of this rectangle sets where lines break, and its height is far beyond any
        // real label so that it puts no limit on the result. A single word wider than the room
        // still makes the bounds wider than the room.
        const QRect bounds = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                  Qt::TextWordWrap | Qt::AlignLeft, text);
        return bounds.width() <= room.width() + 1 && bounds.height() <= room.height() + 2;
    }
    // Without wrapping, the text can still have line breaks of its own. "ab\ncde" counts as two
    // lines: the wider of the two must fit the width, and twice the font's line height must fit
    // the height.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // One line is cut only where its ink is (a line's height includes the
    // font's spacing above and below).
    const int height = lines.size() == 1 ? metrics.tightBoundingRect(text).height()
                                         : metrics.height() * static_cast<int>(lines.size());
    return widest <= room.width() + 1 && height <= room.height() + 2;
}

// The widgets whose text is elided on purpose (file and device names, the
// account's name and address, the window's picture labels).
bool elidesOnPurpose(const QWidget* widget) {
    // These are matched by object name, so renaming one of these widgets in its form brings it
    // back into the check.
    static const std::set<QString> names = {
        QStringLiteral("devNameLabel"), QStringLiteral("networkNameTxtLabel"),
        QStringLiteral("nicknameLabel"), QStringLiteral("emailLabel"),
        QStringLiteral("micListsCmb")};
    return names.count(widget->objectName()) > 0;
}

// The shown widgets of `window` whose text is cut, as "path: text".
QStringList cutTexts(QWidget* window) {
    QStringList cut;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren() leaves out the window itself, and a sight can be a QMenu whose own rows have
    // to be checked by the menu branch below.
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // Pages of a stack that are not in front are invisible and are skipped here, which is why
        // sights() lists the settings pages one by one.
        if (!widget->isVisible() || widget->width() <= 0 || elidesOnPurpose(widget)) {
            continue;
        }
        QString text;
        bool fits = true;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull()) {
                continue;
            }
            // With AutoText a QLabel decides by this same test whether to treat its text as rich,
            // so the measuring follows what is drawn.
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
            // contentsRect() leaves out the frame and contents margins but not the label's
            // separate margin(), which is taken off next.
            QRect room = label->contentsRect();
            const int margin = label->margin();
            room.adjust(margin, margin, -margin, -margin);
            fits = textFits(text, label->font(), room, label->wordWrap(), rich);
            // A text that was shortened before it was set fits its label, so measuring cannot find
            // it; only its ending gives it away.
            if (!rich && text.endsWith(kEllipsis)) {
                fits = false;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = plainText(button->text());
            if (text.isEmpty()) {
                continue;
            }
            QRect room = button->rect();
            if (auto* push = qobject_cast<QPushButton*>(button)) {
                QStyleOptionButton option;
                option.initFrom(push);
                option.text = push->text();
                option.icon = push->icon();
                option.iconSize = push->iconSize();
                // Asking the style takes padding and borders, including those from a style sheet,
                // out of the room. Other buttons, apart from check boxes and radio buttons, are
                // measured against their whole rectangle.
                room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
                if (!push->icon().isNull()) {
                    // The icon and a 4 px gap are taken from the left in both layout directions.
                    // That is enough, since textFits() uses only the size of the room: a 16 px
                    // icon costs 20 px on whichever side it stands.
                    room.adjust(push->iconSize().width() + 4, 0, 0, 0);
                }
            } else if (qobject_cast<QCheckBox*>(button) != nullptr ||
                       qobject_cast<QRadioButton*>(button) != nullptr) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                // The contents rectangle of these two leaves out the indicator, so the text is not
                // credited with the room of the box or circle beside it.
                const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
                room = button->style()->subElementRect(
                    check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option,
                    button);
            }
            fits = textFits(text, button->font(), room, false, false);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // A placeholder is drawn on one line and cut at the edit's end.
            text = edit->placeholderText();
            // A placeholder is drawn only while the edit is empty, so an edit with text in it has
            // nothing to check here.
            if (text.isEmpty() || !edit->text().isEmpty()) {
                continue;
            }
            QStyleOptionFrame option;
            option.initFrom(edit);
            QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            const QMargins margins = edit->textMargins();
            // QLineEdit keeps 2 px free on both sides of its text in addition to the text margins.
            room.adjust(margins.left() + 2, 0, -margins.right() - 2, 0);
            if (edit->isClearButtonEnabled()) {
                // The clear button is reckoned as a square as high as the edit, so a 30 px high
                // edit loses 30 px of width.
                room.adjust(0, 0, -edit->height(), 0);
            }
            fits = QFontMetrics(edit->font()).horizontalAdvance(text) <= room.width();
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int row = 0; row < list->count(); ++row) {
                QListWidgetItem* item = list->item(row);
                if (item->isHidden()) {
                    continue;
                }
                const QRect rect = list->visualItemRect(item);
                const QFont font = item->font();
                // With a 20 px icon size, a row that has an icon needs 24 px more than its text.
                const int iconWidth = item->icon().isNull() ? 0 : list->iconSize().width() + 4;
                if (QFontMetrics(font).horizontalAdvance(item->text()) + iconWidth >
                    rect.width() + 1) {
                    cut << pathOf(list) + QStringLiteral("[row %1]: ").arg(row) + item->text();
                }
            }
            // Cut rows were added above under their own row numbers, so the shared report at the
            // end of the loop is passed over. The menu branch does the same.
            continue;
        } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
            const QFontMetrics metrics(menu->font());
            for (QAction* action : menu->actions()) {
                // The menu draws no text of its own for these: a separator is a line, and a
                // QWidgetAction shows a widget.
                if (!action->isVisible() || action->isSeparator() ||
                    qobject_cast<QWidgetAction*>(action) != nullptr) {
                    continue;
                }
                const QRect rect = menu->actionGeometry(action);
                if (metrics.horizontalAdvance(plainText(action->text())) > rect.width()) {
                    cut << pathOf(menu) + QStringLiteral("[action]: ") + action->text();
                }
            }
            continue;
        } else {
            continue;
        }
        if (!fits) {
            const QFontMetrics metrics(widget->font());
            // The figures are meant for finding the place, not for repeating the check: they give
            // the text's width on one line and the size of the whole widget, not of the inner
            // room. A button with wide padding can thus be reported with a text narrower than the
            // widget.
            cut << pathOf(widget) +
                       QStringLiteral(" (text %1 x %2 in %3 x %4): ")
                           .arg(metrics.horizontalAdvance(text))
                           .arg(metrics.height())
                           .arg(widget->width())
                           .arg(widget->height()) +
                       text;
        }
    }
    return cut;
}

// Side-by-side siblings of a window: pairs (left, right) of shown widgets
// with the same parent, on the same row (their heights overlap by half the
// smaller one) and apart. Qt's own controls are not looked into.
using Pairs = std::set<std::pair<QString, QString>>;

// Such a control still takes part in pairs with its own siblings; only its inside is left out.
// Lists and scroll areas count among them, so widgets placed in a scroll area are not compared.
bool looksInside(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) == nullptr &&
           qobject_cast<const QComboBox*>(widget) == nullptr &&
           qobject_cast<const QAbstractScrollArea*>(widget) == nullptr &&
           qobject_cast<const QAbstractSlider*>(widget) == nullptr;
}

// Works on one parent at a time and then goes down into the children, because geometry() is
// relative to the parent and only siblings can be compared with it.
void collectPairs(const QWidget* parent, Pairs* pairs) {
    QList<const QWidget*> shown;
    for (const QObject* object : parent->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child != nullptr && !child->isWindow() && child->isVisible() && child->width() > 2 &&
            child->height() > 2) {
            shown << child;
        }
    }
    for (const QWidget* a : shown) {
        for (const QWidget* b : shown) {
            const QRect ra = a->geometry();
            const QRect rb = b->geometry();
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a at top
            // 10, height 20 and b at top 20, height 30, this is 29 - 20 + 1 = 10; twice that
            // reaches the smaller height of 20, so they share a row. Widgets one above the other
            // give zero or less.
            const int overlap =
                std::min(ra.bottom(), rb.bottom()) - std::max(ra.top(), rb.top()) + 1;
            // Both orders of two widgets come by, and this holds for one of them at most, so a
            // pair goes in once with the left widget first. Widgets that overlap sideways give no
            // pair at all.
            if (a != b && ra.right() < rb.left() &&
                overlap * 2 >= std::min(ra.height(), rb.height())) {
                pairs->insert({pathOf(a), pathOf(b)});
            }
        }
    }
    for (const QWidget* child : shown) {
        if (looksInside(child)) {
            collectPairs(child, pairs);
        }
    }
}

Pairs sideBySide(const QWidget* window) {
    Pairs pairs;
    collectPairs(window, &pairs);
    return pairs;
}

// Whether `title` can name a window to a person in `language`: not a form
// designer's placeholder, not empty, and in a language other than Chinese or
// Japanese without Chinese characters (a text left untranslated).
bool titleNamesTheWindow(const QString& title, int language) {
    static const std::set<QString> placeholders = {QStringLiteral("Form"), QStringLiteral("Dialog"),
                                                   QStringLiteral("MainWindow"),
                                                   QStringLiteral("Widget")};
    if (title.trimmed().isEmpty() || placeholders.count(title) > 0) {
        return false;
    }
    const QString word =
        QString::fromLatin1(languageRows()[static_cast<size_t>(language)].fileWord);
    // These languages are written with Chinese characters, so finding them in the title tells
    // nothing about a missing translation.
    if (word.startsWith(QLatin1String("zh_")) || word == QLatin1String("Japan")) {
        return true;
    }
    // One character of the main block of Chinese characters is enough to fail the title. Japanese
    // kana and Korean hangul lie outside this range and pass.
    return std::none_of(title.begin(), title.end(),
                        [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Holds one instance of the program's windows for a whole test, so that language switches reach
// windows that already exist, as well as showing them. The main window and its hub come from the
// base fixture's build(); the others are made in SetUp() and taken down before the base fixture.
class WindowTextsTest : public MainWindowFixture {
protected:
    // One window or menu of the program: how to show it in the current
    // language, and the window to look at (hidden again by `hide`).
    struct Sight {
        // Must be different for each sight: the English layout is stored under this name and
        // looked up again for the right-to-left languages.
        QString name;
        // Called once per language, so it must work again after putAway(). A null result means
        // that nothing opened, and the test reports it.
        std::function<QWidget*()> show;
    };

    void SetUp() override {
        MainWindowFixture::SetUp();
        writeIni("[CacheInfo]\nlastlanguage=0\n");
        build();
        hub_ = window_->hub();
        // These values are shared by the whole program. They are filled before the panels are
        // made, so that the panels have an address, a name and a mail address to show.
        supportContact().techSupportEmail = QStringLiteral("support@example.com");
        signedInAccount().nickname = QStringLiteral("Lina Morgan");
        signedInAccount().email = QStringLiteral("lina@example.com");
        settings_ = std::make_unique<SettingWidget>();
        settings_->setStore(SettingsWindowStore{
            {}, {}, {}, [] { return QStringList{QStringLiteral("USB Microphone")}; }});
        about_ = std::make_unique<AboutWidget>();
        support_ = std::make_unique<techSupWidget>();
        account_ = std::make_unique<UserInfoWidget>();
        exit_ = std::make_unique<exitWidget>();
        suggestion_ = std::make_unique<ZivaVuvoDialog>();
        question_ = std::make_unique<TestDialog>();
        notice_ = std::make_unique<testNotification>();
        workingMode_ = std::make_unique<SwitchModeWidget>();
        login_ = std::make_unique<qrcodewidget>();
        updateCheck_ = std::make_unique<updatewidget>();
        update_ = std::make_unique<AutoUpdateWidget>();
        preview_ = std::make_unique<cameraWidget>();
        pushDialog_ = std::make_unique<livestream::StreamPushDialog>();
    }
    void TearDown() override {
        // Popups are closed first, while the windows they may belong to are still alive. The
        // windows then go in the reverse order of their making.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(w)) {
                menu->close();
            }
        }
        settle();
        pushDialog_.reset();
        preview_.reset();
        update_.reset();
        updateCheck_.reset();
        login_.reset();
        workingMode_.reset();
        notice_.reset();
        question_.reset();
        suggestion_.reset();
        exit_.reset();
        account_.reset();
        support_.reset();
        about_.reset();
        settings_.reset();
        // The cast source and the layout direction are global to the process. The preview sights
        // change the first and a right-to-left language the second, so both are put back for the
        // tests that follow.
        receivers::currentCastSource.store(receivers::CastSourceKind::None);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        MainWindowFixture::TearDown();
    }

    void switchLanguage(int index) {
        // Raises the hub's own signal, so the windows change language through their normal
        // connections. The wait lets the layouts take up the new text lengths before a caller
        // measures them.
        emit hub_->getDefaultLangSig(index);
        settle();
    }

    // The newest shown popup menu.
    static QMenu* shownMenu() {
        // Takes the last visible menu that topLevelWidgets() lists, whose order is not a promise
        // of age. Callers therefore count on no other menu being open, which putAway() sees to
        // between sights. The result is null when no menu is open.
        QMenu* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(w); menu != nullptr && menu->isVisible()) {
                found = menu;
            }
        }
        return found;
    }

    static QWidget* shown(QWidget* window) {
        window->show();
        window->raise();
        settle();
        return window;
    }

    // Builds the list without showing anything; the work happens when a show function is called.
    // The functions keep this or a bare window pointer, so the list must not outlive the fixture.
    // Most fetch the window at call time, which lets the push dialog be replaced by a new one.
    std::vector<Sight> sights() {
        std::vector<Sight> list;
        auto* main = const_cast<QMainWindow*>(static_cast<const QMainWindow*>(window_.get()));
        list.push_back({QStringLiteral("main window"), [main] { return shown(main); }});
        list.push_back({QStringLiteral("main window menu"), [main] {
                            // The "more" menu of the title bar: the main
                            // window's menu with its five actions.
                            QMenu* more = nullptr;
                            for (QMenu* menu : main->findChildren<QMenu*>()) {
                                // The menu is known by its size alone, and the last match wins.
                                // Another menu with five or more actions in the main window could
                                // be taken in its place.
                                if (menu->actions().size() >= 5) {
                                    more = menu;
                                }
                            }
                            if (more != nullptr) {
                                // popup() returns at once, whereas exec() would hold the test
                                // until the menu was closed.
                                more->popup(main->mapToGlobal(QPoint(600, 30)));
                                settle();
                            }
                            return static_cast<QWidget*>(more);
                        }});
        const char* const pages[] = {"settings: system", "settings: microphone", "settings: cast",
                                     "settings: shortcuts", "settings: language"};
        // The same number picks the list row and the stacked page, so the names above must stay in
        // the order of both. The shortcut test below also relies on page 3 being the shortcuts.
        for (int page = 0; page < 5; ++page) {
            list.push_back({QString::fromLatin1(pages[page]), [this, page] {
                                settings_->form().listWidget->setCurrentRow(page);
                                settings_->form().stackedWidget->setCurrentIndex(page);
                                return shown(settings_.get());
                            }});
        }
        list.push_back({QStringLiteral("settings: language list"), [this] {
                            settings_->form().listWidget->setCurrentRow(4);
                            settings_->form().stackedWidget->setCurrentIndex(4);
                            shown(settings_.get());
                            // The list may still be open from the language before, so the box is
                            // pressed only when the list is closed.
                            if (!settings_->languagePage()->isListOpen()) {
                                QTest::mousePress(settings_->languagePage()->selectionBox(),
                                                  Qt::LeftButton);
                                settle();
                            }
                            return static_cast<QWidget*>(settings_.get());
                        }});
        list.push_back({QStringLiteral("about"), [this] { return shown(about_.get()); }});
        list.push_back({QStringLiteral("support"), [this] { return shown(support_.get()); }});
        list.push_back({QStringLiteral("account"), [this] {
                            account_->loadUserInfo(true);
                            return shown(account_.get());
                        }});
        list.push_back({QStringLiteral("exit"), [this] { return shown(exit_.get()); }});
        list.push_back(
            {QStringLiteral("sign-in suggestion"), [this] { return shown(suggestion_.get()); }});
        list.push_back({QStringLiteral("close-cast question"), [this] {
                            question_->updateConfirmText();
                            return shown(question_.get());
                        }});
        // The bound is included, so a new code is covered as soon as kMsgLastCode takes it in. One
        // notice window serves them all, and each function keeps its own copy of the code.
        for (int code = 0; code <= kMsgLastCode; ++code) {
            list.push_back({QStringLiteral("notice %1").arg(code), [this, code] {
                                notice_->setMsgCode(code);
                                return shown(notice_.get());
                            }});
        }
        list.push_back({QStringLiteral("working mode"), [this] {
                            workingMode_->refreshLanguage(0);
                            return shown(workingMode_.get());
                        }});
        list.push_back({QStringLiteral("QR sign-in"), [this] { return shown(login_.get()); }});
        list.push_back(
            {QStringLiteral("update check"), [this] { return shown(updateCheck_.get()); }});
        list.push_back({QStringLiteral("update"), [this] {
                            update_->showDownloadProgress(42, 100);
                            return shown(update_.get());
                        }});
        list.push_back({QStringLiteral("preview"), [this] {
                            // Set before the window is shown and not put back by putAway(), so it
                            // stays in force for the later sights and languages until TearDown().
                            receivers::currentCastSource.store(
                                receivers::CastSourceKind::AndroidWifi);
                            preview_->resize(400, 855);
                            return shown(preview_.get());
                        }});
        list.push_back({QStringLiteral("preview right-click menu"), [this] {
                            receivers::currentCastSource.store(
                                receivers::CastSourceKind::AndroidWifi);
                            shown(preview_.get());
                            // sendEvent() delivers before it returns, which is why the event may
                            // live on the stack. It also means that the handler must not wait for
                            // the menu to close, or the test would stop here.
                            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 80),
                                                    preview_->mapToGlobal(QPoint(40, 80)));
                            QCoreApplication::sendEvent(preview_.get(), &event);
                            settle();
                            return static_cast<QWidget*>(shownMenu());
                        }});
        list.push_back({QStringLiteral("preview tools menu"), [this] {
                            shown(preview_.get());
                            QMenu* menu = preview_->form().castSubFuncBtn->menu();
                            menu->popup(preview_->mapToGlobal(QPoint(200, 35)));
                            settle();
                            return static_cast<QWidget*>(menu);
                        }});
        list.push_back({QStringLiteral("camera tier menu"), [this] {
                            shown(preview_.get());
                            // The slot is found by its name at run time. If it is renamed, the
                            // compiler says nothing; no menu opens and the sight is reported as
                            // one that did not open.
                            QMetaObject::invokeMethod(preview_.get(), "onChangeResLabelClicked");
                            settle();
                            return static_cast<QWidget*>(shownMenu());
                        }});
        list.push_back({QStringLiteral("push settings dialog"), [this] {
                            // Built for one push, in the language of the moment.
                            pushDialog_ = std::make_unique<livestream::StreamPushDialog>();
                            return shown(pushDialog_.get());
                        }});
        return list;
    }

    // Hides the window or closes the menu of a sight.
    static void putAway(QWidget* window) {
        // Windows are only hidden, not destroyed, because the next language shows the same ones
        // again.
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            menu->close();
        } else if (window != nullptr) {
            window->hide();
        }
        settle();
    }

    // Borrowed from window_ and not released here; it is set only after build().
    OzraIntermidate* hub_ = nullptr;
    std::unique_ptr<SettingWidget> settings_;
    std::unique_ptr<AboutWidget> about_;
    std::unique_ptr<techSupWidget> support_;
    std::unique_ptr<UserInfoWidget> account_;
    std::unique_ptr<exitWidget> exit_;
    std::unique_ptr<ZivaVuvoDialog> suggestion_;
    std::unique_ptr<TestDialog> question_;
    std::unique_ptr<testNotification> notice_;
    std::unique_ptr<SwitchModeWidget> workingMode_;
    std::unique_ptr<qrcodewidget> login_;
    std::unique_ptr<updatewidget> updateCheck_;
    std::unique_ptr<AutoUpdateWidget> update_;
    std::unique_ptr<cameraWidget> preview_;
    std::unique_ptr<livestream::StreamPushDialog> pushDialog_;
};

TEST_F(WindowTextsTest, EveryTextFitsAndRightToLeftRowsAreMirroredInEveryLanguage) {
    const std::vector<Sight> all = sights();
    std::map<QString, Pairs> englishPairs;
    // Findings are gathered instead of asserted one by one, so a single run lists the faults of
    // all languages.
    QStringList failures;
    // Language 0 is English and has to come first: its pairs are what the right-to-left languages
    // are compared with. If it came later, the lookup would give an empty set and the mirroring
    // check would pass without checking.
    for (int language = 0; language < kLanguageCount; ++language) {
        switchLanguage(language);
        const QString word =
            QString::fromLatin1(languageRows()[static_cast<size_t>(language)].fileWord);
        const bool rightToLeft = isRightToLeftLanguage(language);
        EXPECT_EQ(QGuiApplication::layoutDirection() == Qt::RightToLeft, rightToLeft) << language;
        for (const Sight& sight : all) {
            QWidget* window = sight.show();
            if (window == nullptr) {
                failures << word + QStringLiteral(" / ") + sight.name +
                                QStringLiteral(": did not open");
                continue;
            }
            // Popup menus carry no window title, so only real windows are asked for one.
            if (qobject_cast<QMenu*>(window) == nullptr) {
                const QString title = window->windowTitle();
                if (!titleNamesTheWindow(title, language)) {
                    failures << word + QStringLiteral(" / ") + sight.name +
                                    QStringLiteral(": window title: \"") + title + QLatin1Char('"');
                }
            }
            for (const QString& cut : cutTexts(window)) {
                failures << word + QStringLiteral(" / ") + sight.name + QStringLiteral(": cut: ") +
                                cut;
            }
            const Pairs pairs = sideBySide(window);
            if (language == 0) {
                englishPairs[sight.name] = pairs;
            } else if (rightToLeft) {
                for (const auto& [left, right] : englishPairs[sight.name]) {
                    // Only a pair that keeps its English order is a fault. If English has "icon |
                    // label", Arabic should have "label | icon"; finding "icon | label" again is
                    // reported. A pair that no longer shares a row, or is not shown, passes.
                    if (pairs.count({left, right}) > 0) {
                        failures << word + QStringLiteral(" / ") + sight.name +
                                        QStringLiteral(": not mirrored: ") + left +
                                        QStringLiteral(" | ") + right;
                    }
                }
            }
            putAway(window);
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " findings:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

// The microphone lists' "no microphone" entry is in the interface language
// and follows a switch; the settings window's shortcut page lists exactly
// the shortcuts of the preview window's menu.
TEST_F(WindowTextsTest, NoMicrophoneEntryAndShortcutsFollowTheProgram) {
    const QString german = QStringLiteral("Kein Mikrofon");
    // The first step leaves English, the second returns to it and the others move on, so an entry
    // that was set only once would be caught at a later step.
    for (const int language : {15, 0, 11, 1}) {
        switchLanguage(language);
        // translate() hands back the source text when it finds no translation, so this comparison
        // alone could pass with nothing translated. The fixed German and English words below rule
        // that out.
        const QString expected = QCoreApplication::translate("TeskarTextDef", "No Mic");
        EXPECT_EQ(settings_->form().sysMicListsCmbx->itemText(0), expected) << language;
        EXPECT_EQ(preview_->form().micListsCmb->itemText(0), expected) << language;
        if (language == 15) {
            EXPECT_EQ(expected, german);
        } else if (language == 0) {
            EXPECT_EQ(expected, QStringLiteral("No Mic"));
        }
    }
    // A fresh preview window built in German starts with the German entry.
    switchLanguage(15);
    // This window is made after the switch, so no language signal reaches it before the check; the
    // entry has to be right from construction.
    auto fresh = std::make_unique<cameraWidget>();
    EXPECT_EQ(fresh->form().micListsCmb->itemText(0), german);
    fresh.reset();
    switchLanguage(0);

    std::set<QString> menuKeys;
    for (QAction* action : preview_->form().castSubFuncBtn->menu()->actions()) {
        // Menu entries without a shortcut have nothing to be listed on the settings page.
        if (!action->shortcut().isEmpty()) {
            menuKeys.insert(action->shortcut().toString(QKeySequence::PortableText));
        }
    }
    std::set<QString> pageKeys;
    QWidget* page = settings_->form().stackedWidget->widget(3);
    for (QLabel* key : page->findChildren<QLabel*>(QStringLiteral("shortcutKeyLabel"))) {
        // Both sides go through QKeySequence into the same portable spelling, so a difference in
        // letter case between the label and the action does not count as a different key.
        pageKeys.insert(QKeySequence::fromString(key->text()).toString(QKeySequence::PortableText));
    }
    // Two empty sets would be equal, so the number is checked as well. A set drops duplicates,
    // which makes this 8 different keys; a shortcut added to the menu needs a label on the page
    // and a new number here.
    EXPECT_EQ(menuKeys.size(), 8u);
    EXPECT_EQ(pageKeys, menuKeys);
}

}  // namespace
