#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QTranslator>
#include <QWidget>

class QFrame;
class QLabel;
class QScrollArea;
class LanguageItemWidget;

// The language page of the settings window and owner of the program's one
// QTranslator. A selection box shows the current language; a press opens the
// list of the 25 languages (flag, own name, name in the interface language,
// selection mark). Choosing a row applies the language: the translator is
// replaced by translations/morvane_<word>.qm of the application folder, the
// web language code follows, the layout direction follows (right to left for
// Arabic, Urdu and Persian), the hub's signalLanguageChanged makes every open
// window retranslate (synchronously, in connection order), and the index is
// stored. A missing file still switches: the source texts show.
//
// At start-up the hub's getDefaultLangSig applies the stored index. The 25
// rows and their flags are built when the list is first opened: the page
// exists from start-up on (it owns the translator), the list rarely opens.
//
// The page watches the whole application's events while its list is open, to
// close it on a press outside or a window deactivation; otherwise the filter
// only compares the event type. GUI thread.
class LanguageSettingPage : public QWidget {
    Q_OBJECT

public:
    struct LanguageEntry {
        QString nativeName;
        QString sourceName;  // translated when the table was built
        QString flagCode;
    };

    explicit LanguageSettingPage(QWidget* parent = nullptr);
    ~LanguageSettingPage() override;

    // Stores the applied index ("CacheInfo/lastlanguage"); false: the store
    // failed (the switch stays in effect). Unset: nothing is stored.
    void setLanguageStore(std::function<bool(int index)> store);
    // Folder holding "translations/" (default: the application folder).
    void setTranslationsFolder(const QString& folder);

    int currentLanguageIndex() const { return currentIndex; }
    bool isTranslatorInstalled() const { return translatorInstalled; }
    bool isListOpen() const { return popupOpen; }
    QFrame* selectionBox() const { return selectFrame; }
    QFrame* languageList() const { return popupFrame; }
    QLabel* selectedNameLabel() const { return selectedName; }
    // The rows of the list, built first if the list has not been opened.
    const QList<LanguageItemWidget*>& languageRowWidgets();

public slots:
    void onGetCurrentLauguageIndex(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void onLanguageItemClicked(int index);

private:
    void applyLanguage(int index);
    void buildSelectionBox();
    void buildLanguageList();
    void buildLanguageRows();
    void ensureLanguageRows();
    void updateSelectedDisplay();
    void updateArrowIcon();
    void updateRowsChecked();
    void openList();
    void closeList();

    QList<LanguageEntry> languageTable;
    QTranslator translator;
    QFrame* selectFrame = nullptr;
    QLabel* selectedFlag = nullptr;
    QLabel* selectedName = nullptr;
    QLabel* arrowLabel = nullptr;
    QFrame* popupFrame = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* rowsContainer = nullptr;
    QList<LanguageItemWidget*> rows;
    bool popupOpen = false;
    int currentIndex = -1;
    bool translatorInstalled = false;
    std::function<bool(int)> languageStore;
    QString translationsFolder;
};
