/*
 * Lets the user pick the interface language from a drop-down list and carries out the switch for
 * the whole application. A row press or the hub's signal leads to applyLanguage, which swaps the
 * translator, sets the web code and layout direction, tells the rest of the program through the
 * hub, refreshes its own widgets and stores the choice last. currentIndex guards against repeating
 * a switch, and popupOpen drives the list and its arrow. The rows are built on first use and then
 * kept. Closing the list depends on an event filter on the whole application, since a press
 * anywhere can end it.
 */
#include "ui/settings/LanguageSettingPage.h"

#include <cmath>

#include <QApplication>
#include <QDebug>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/ResourcePicture.h"
#include "ui/kit/TeskarText.h"
#include "ui/settings/LanguageItemWidget.h"
#include "ui/settings/LanguageTable.h"

namespace {
// A row is 38 pixels high, which leaves a gap of 6 to the next.
constexpr int kRowPitch = 44;
}  // namespace

LanguageSettingPage::LanguageSettingPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LanguageSettingPage"));
    setFocusPolicy(Qt::StrongFocus);
    // Has to be filled before buildLanguageList, which takes the container's height from the
    // number of entries. The source names are looked up in the language in force now;
    // ensureLanguageRows looks them up again later.
    for (const LanguageRow& row : languageRows()) {
        languageTable.append({QString::fromUtf8(row.nativeName), teskarText(row.sourceName),
                              QString::fromLatin1(row.flagCode)});
    }
    setStyleSheet(QStringLiteral("QWidget#LanguageSettingPage {  background: transparent;}"));
    buildSelectionBox();
    buildLanguageList();
    updateRowsChecked();
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::getDefaultLangSig, this,
                &LanguageSettingPage::onGetCurrentLauguageIndex);
    }
    // Needed to notice presses outside the page. Qt drops the filter by itself when the page is
    // destroyed.
    qApp->installEventFilter(this);
}

// The translator is a member, so it has to leave the application's list no later than the page
// goes.
LanguageSettingPage::~LanguageSettingPage() {
    if (translatorInstalled) {
        QCoreApplication::removeTranslator(&translator);
    }
}

// The function gets the new index and returns false when it could not be stored. Without one, a
// switch is simply not stored.
void LanguageSettingPage::setLanguageStore(std::function<bool(int)> store) {
    languageStore = std::move(store);
}

// Read at each switch, so it has to be set before the first one to count there. An empty folder
// means the application's own directory.
void LanguageSettingPage::setTranslationsFolder(const QString& folder) {
    translationsFolder = folder;
}

void LanguageSettingPage::buildSelectionBox() {
    selectFrame = new QFrame(this);
    selectFrame->setObjectName(QStringLiteral("langSelectFrame"));
    selectFrame->setGeometry(35, 50, 210, 35);
    selectFrame->setFocusPolicy(Qt::StrongFocus);
    selectFrame->setCursor(Qt::PointingHandCursor);
    selectFrame->setAttribute(Qt::WA_StyledBackground);
    selectFrame->setStyleSheet(QStringLiteral(
        "QFrame#langSelectFrame {  background: #F8F8FB;  border: 1px solid #DCDCE6;  "
        "border-radius: 5px;}QFrame#langSelectFrame:hover {  background: #FAF9FE;  border: 1px "
        "solid #C9B7FF;}"));
    // The frame's own filter comes on top of the application-wide one, which Qt runs first. See
    // eventFilter for why a press must therefore be consumed.
    selectFrame->installEventFilter(this);
    selectedFlag = new QLabel(selectFrame);
    selectedFlag->setGeometry(14, 9, 18, 18);
    selectedFlag->setAlignment(Qt::AlignCenter);
    // The labels in the box let the mouse through, so a press on the flag, name or arrow arrives
    // at selectFrame, the object that eventFilter compares with.
    selectedFlag->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectedFlag->setStyleSheet(
        QStringLiteral("QLabel {  background: transparent;  border: none;}"));
    selectedName = new QLabel(selectFrame);
    selectedName->setGeometry(42, 7, 132, 22);
    selectedName->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectedName->setTextFormat(Qt::PlainText);
    selectedName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    selectedName->setStyleSheet(
        QStringLiteral("QLabel {  background: transparent;  border: none;  color: #202020;  "
                       "font-size: 11px;  font-weight: 600;}"));
    arrowLabel = new QLabel(selectFrame);
    arrowLabel->setGeometry(181, 7, 22, 22);
    arrowLabel->setAlignment(Qt::AlignCenter);
    arrowLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrowLabel->setStyleSheet(
        QStringLiteral("QLabel {  background: transparent;  border: none;  color: #8C8C98;  "
                       "font-size: 14px;}"));
    updateArrowIcon();
}

void LanguageSettingPage::buildLanguageList() {
    popupFrame = new QFrame(this);
    popupFrame->setObjectName(QStringLiteral("langPopupFrame"));
    popupFrame->setGeometry(35, 89, 210, 184);
    popupFrame->setAttribute(Qt::WA_StyledBackground);
    popupFrame->setStyleSheet(
        QStringLiteral("QFrame#langPopupFrame {  background: #FFFFFF;  border: 1px solid "
                       "#E6E6F0;  border-radius: 5px;}"));
    scrollArea = new QScrollArea(popupFrame);
    scrollArea->setGeometry(6, 6, 198, 172);
    scrollArea->setFrameShape(QFrame::NoFrame);
    // The container keeps its own fixed size and scrolls inside the area instead of being
    // stretched to it.
    scrollArea->setWidgetResizable(false);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        "QScrollBar:vertical { width: 4px; margin: 8px 0 8px 0; background: transparent; }"
        "QScrollBar::handle:vertical { background: #D4D4E0; min-height: 24px; border-radius: "
        "2px; }"
        "QScrollBar::handle:vertical:hover { background: #BDA7FF; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; "
        "}"));
    scrollArea->viewport()->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    rowsContainer = new QWidget;
    rowsContainer->setAttribute(Qt::WA_StyledBackground);
    rowsContainer->setStyleSheet(
        QStringLiteral("QWidget { background: transparent; border: none; }"));
    // The rows (and their flags) are built when the list first opens; the
    // container has their size from the start.
    rowsContainer->setFixedSize(192, 6 + kRowPitch * static_cast<int>(languageTable.size()) + 2);
    // Created without a parent; the scroll area takes ownership here.
    scrollArea->setWidget(rowsContainer);
    popupFrame->hide();
}

// Rows start at 6 and follow every 44 pixels: the first covers 6 to 43, its separator lies at 47
// and the next row starts at 50. Three languages end with y = 138 and a height of 140, which
// matches 6 + 44 * 3 + 2 from buildLanguageList. The last row gets no separator.
void LanguageSettingPage::buildLanguageRows() {
    int y = 6;
    for (int i = 0; i < languageTable.size(); ++i) {
        const LanguageEntry& entry = languageTable[i];
        auto* row = new LanguageItemWidget(i, entry.nativeName, entry.sourceName, entry.flagCode,
                                           rowsContainer);
        row->move(6, y);
        row->show();
        connect(row, &LanguageItemWidget::clicked, this,
                &LanguageSettingPage::onLanguageItemClicked);
        rows.append(row);
        if (i + 1 < languageTable.size()) {
            auto* separator = new QFrame(rowsContainer);
            separator->setGeometry(44, y + 41, 114, 1);
            separator->setStyleSheet(
                QStringLiteral("QFrame { background: #F0F0F5; border: none; }"));
        }
        y += kRowPitch;
    }
    rowsContainer->setFixedSize(192, y + 2);
}

// Builds the rows if needed, so a caller gets the full list even when the popup was never opened.
const QList<LanguageItemWidget*>& LanguageSettingPage::languageRowWidgets() {
    ensureLanguageRows();
    return rows;
}

void LanguageSettingPage::ensureLanguageRows() {
    if (!rows.isEmpty()) {
        return;
    }
    buildLanguageRows();
    // As a switch leaves them: names in the interface language, the
    // current one checked, laid out for its direction.
    for (LanguageItemWidget* row : rows) {
        row->retranslateName(
            teskarText(languageRows()[static_cast<size_t>(row->index())].sourceName));
    }
    updateRowsChecked();
    layOutForDirection(rowsContainer);
}

void LanguageSettingPage::onGetCurrentLauguageIndex(int index) {
    applyLanguage(index);
}

// The switch comes first, and the list closes even when the current language was pressed and
// applyLanguage returned at once.
void LanguageSettingPage::onLanguageItemClicked(int index) {
    applyLanguage(index);
    if (popupOpen) {
        closeList();
    }
}

void LanguageSettingPage::applyLanguage(int index) {
    // An index out of range or equal to the current one ends here, with no signal sent and nothing
    // stored.
    if (index < 0 || index >= kLanguageCount || index == currentIndex) {
        return;
    }
    currentIndex = index;
    // The same translator object is reused, so it is taken out before load replaces its contents.
    // If it was not installed, the call does nothing.
    QCoreApplication::removeTranslator(&translator);
    translatorInstalled = false;
    const QString folder =
        translationsFolder.isEmpty() ? QCoreApplication::applicationDirPath() : translationsFolder;
    const QString path = translationFilePath(folder, index);
    webLanguageCode() = QString::fromLatin1(languageRows()[static_cast<size_t>(index)].webCode);
    // A file that does not load does not undo the switch: the web code, direction, signal and
    // store below still follow the new index.
    if (translator.load(path)) {
        QCoreApplication::installTranslator(&translator);
        translatorInstalled = true;
        qDebug().noquote() << "加载翻译成功：" + path;
    } else {
        qDebug().noquote() << "加载翻译失败：" + path;
    }
    QGuiApplication::setLayoutDirection(isRightToLeftLanguage(index) ? Qt::RightToLeft
                                                                     : Qt::LeftToRight);
    if (OzraIntermidate* hub = ozraHub()) {
        // Sent after the translator, web code and direction are in place, so that listeners such
        // as the support panel look up their texts in the new language.
        emit hub->signalLanguageChanged(index);
    }
    // Before the list is first opened there are no rows and this does nothing; ensureLanguageRows
    // catches up then.
    for (LanguageItemWidget* row : rows) {
        row->retranslateName(
            teskarText(languageRows()[static_cast<size_t>(row->index())].sourceName));
    }
    updateSelectedDisplay();
    updateRowsChecked();
    layOutForDirection(this);
    layOutForDirection(rowsContainer);
    // Comes last, so a failed store costs no more than a warning and the language stays switched.
    if (languageStore && !languageStore(index)) {
        qWarning().noquote() << "[ui/language] the interface language" << index
                             << "could not be stored; it stays in effect for this run";
    }
}

// Shows the language's own name, which needs no translation. The false keeps the box's style when
// the globe stands in for a flag.
void LanguageSettingPage::updateSelectedDisplay() {
    if (currentIndex < 0 || currentIndex >= languageTable.size()) {
        return;
    }
    const LanguageEntry& entry = languageTable[currentIndex];
    selectedName->setText(entry.nativeName);
    LanguageItemWidget::applyFlagIcon(selectedFlag, entry.flagCode, false);
}

// Reads popupOpen, so openList and closeList set the flag before they call it. If the picture is
// missing, a text arrow takes its place.
void LanguageSettingPage::updateArrowIcon() {
    const QPixmap arrow =
        resourcePicture(popupOpen ? QStringLiteral(":/images/setting/arrow_up.png")
                                  : QStringLiteral(":/images/setting/arrow_down.png"));
    if (!arrow.isNull()) {
        arrowLabel->setPixmap(arrow.scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        arrowLabel->setText(QString());
        return;
    }
    arrowLabel->setPixmap(QPixmap());
    arrowLabel->setText(popupOpen ? QStringLiteral("⌃") : QStringLiteral("⌄"));
}

// Sets each row's mark afresh, so at most one is checked and none when currentIndex matches no
// row.
void LanguageSettingPage::updateRowsChecked() {
    for (LanguageItemWidget* row : rows) {
        row->setMarked(row->index() == currentIndex);
    }
}

void LanguageSettingPage::openList() {
    // The rows must exist before the scrolling at the end, which looks up the current one by
    // index.
    ensureLanguageRows();
    popupFrame->show();
    popupFrame->raise();
    popupOpen = true;
    updateArrowIcon();
    // With the focus on the box, losing it later is noticed in eventFilter and closes the list.
    selectFrame->setFocus(Qt::MouseFocusReason);
    if (currentIndex >= 0 && currentIndex < rows.size()) {
        // Scrolls to the current language and keeps 18 pixels free above or below it.
        scrollArea->ensureWidgetVisible(rows[currentIndex], 0, 18);
    }
}

void LanguageSettingPage::closeList() {
    popupFrame->hide();
    popupOpen = false;
    updateArrowIcon();
}

// Sees events for the whole application as well as for selectFrame. One press can pass through
// more than once, first for the window and then for the widget under the pointer, so each check
// has to allow for that.
bool LanguageSettingPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == selectFrame) {
        if (type == QEvent::MouseButtonPress) {
            if (popupOpen) {
                closeList();
            } else {
                openList();
            }
            // Consumes the press. Otherwise the frame's own filter would run next for the same
            // press and toggle the list straight back.
            return true;
        }
        if (type == QEvent::FocusOut && popupOpen) {
            closeList();
        }
    }
    if (popupOpen) {
        if (type == QEvent::MouseButtonPress) {
            const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
            // Global positions can be fractional; 10.6 becomes 11 before it is compared with the
            // whole-pixel rectangles.
            const QPoint at(static_cast<int>(std::round(global.x())),
                            static_cast<int>(std::round(global.y())));
            auto inside = [&at](const QWidget* widget) {
                return widget->isVisible() &&
                       QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(at);
            };
            // The box counts as inside because its press toggles the list above. If the press
            // closed the list here at the window stage, the box would then open it again. Presses
            // on rows or the scroll bar fall inside the popup.
            if (!inside(selectFrame) && !inside(popupFrame)) {
                closeList();
            }
        } else if (type == QEvent::WindowDeactivate) {
            closeList();
        }
    }
    // A press that closes the list from outside still reaches its target, so the user need not
    // press twice.
    return false;
}

// Covers the page's own loss of focus, as eventFilter watches for FocusOut on the box alone.
void LanguageSettingPage::focusOutEvent(QFocusEvent* event) {
    if (popupOpen) {
        closeList();
    }
    QWidget::focusOutEvent(event);
}
