#pragma once

#include "ui/kit/OzraBorderWidget.h"
#include "ui/settings/SettingsWindowStore.h"

class CustomComboBox;
class LanguageSettingPage;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTextEdit;
struct SettingsValues;
class SwitchBgImgBtn;
class SwitchModeWidget;
class TogglerButton;

// The settings window: a frameless card with a navigation list and five pages
// (system, microphone, cast, shortcuts, language). It shows the process-wide
// settings values (shell/hub/ProcessValues), applies the microphone choices
// and the camera name at once, takes every other control over when it is
// closed and then writes the settings file (SettingsWindowStore::save); the
// reset button restores the reset values at once. It talks to the rest of
// the program through the event hub only.
//
// The main window builds one, hidden, when the user first opens it, and
// shows it from its settings action; closing hides it. GUI thread.
class SettingWidget : public OzraBorderWidget {
    Q_OBJECT

public:
    // `languagePage`: a language page built before the window (it owns the
    // program's translator from start-up on), which the window takes over;
    // null: the window builds its own.
    explicit SettingWidget(QWidget* parent = nullptr, LanguageSettingPage* languagePage = nullptr);
    ~SettingWidget() override;

    void setStore(SettingsWindowStore store);
    LanguageSettingPage* languagePage() const { return pageLanguage; }

    // The controls, for the main window's wiring and for tests.
    struct Form {
        QWidget* totalContainerWidget;
        QListWidget* listWidget;
        QStackedWidget* stackedWidget;
        QPushButton* resetDefaultBtn;
        SwitchBgImgBtn* closeBtn;
        QCheckBox* pinTopCkbx;
        QCheckBox* tipWhenCloseCbx;
        QLabel* vcamDefStatusLabel;
        TogglerButton* vcamDefaultOnOff;
        QLabel* vcamOnOffLabel;
        QLabel* morvaneNameLabel;
        QTextEdit* morvaneNameTextEdit;
        QPushButton* morvaneNameConfirmBtn;
        QLabel* morvaneNameInUseLabel;
        CustomComboBox* sysMicListsCmbx;
        QPushButton* refreshSettingsMicButton;
        QLabel* micVolumeLabel;
        QSlider* micVolumeSlider;
        QLabel* micVolumeValueLabel;
        QLabel* reduceMicNoisesLabel;
        QSlider* reduceMicNoiseslider;
        QLabel* micNoiseValueLabel;
        QRadioButton* livecastRadioBtn;
        QRadioButton* phonecallRadioBtn;
        QRadioButton* radioBtn1K;
        QRadioButton* radioBtn2K;
        QRadioButton* radioBtn4K;
        QRadioButton* radioBtn30Fps;
        QRadioButton* radioBtn60Fps;
        QRadioButton* radioBtn90Fps;
        QRadioButton* radioBtn720;
        QRadioButton* radioBtn1080;
        QRadioButton* radioBtn2K_2;
        SwitchModeWidget* switchModeWidget;
    };
    const Form& form() const { return ui; }

    // The start-up share of loadConfigInfo that is not about controls, which
    // runs whether or not the window exists: a stored microphone index
    // outside the list of `microphoneCount` becomes -1, and the stored
    // resolution selects the resolution tier.
    static void applyLoadedValues(SettingsValues& values, int microphoneCount);

public slots:
    // Puts the process-wide values into the controls (start-up, once):
    // applyLoadedValues, then showLoadedValues.
    void loadConfigInfo();
    // The controls show the process-wide values, stored or first-run (also
    // for a window built after start-up, whose values were applied without
    // it).
    void showLoadedValues();
    void onChangeCmbIndex();
    void onChageMicVolume();
    void onChangeMicNoise();
    void onMicVolumeSliderValueChanged(int value);
    void onMicNoiceSliderValueChanged(int value);
    void onResetDefaultBtnClicked();
    void onMorvaneNameConfirmBtn();
    void onLoadMorvaneName();
    void onMicSysUiIndex(int index);
    void onMicSysUiVolumeValue(int value);
    void onMicSysUiNoiseValue(int value);
    void onShowSwitchModeWidget();
    void onCancelSwitchMode();
    void onSyncResolution();
    void onUdtVcamOnOffLabel(bool on);
    void refreshLanguage(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Brings the camera switch in line with the process-wide camera state,
    // which the preview window's camera switch changes while this window is
    // closed.
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void buildSystemPage(QWidget* page);
    void buildMicrophonePage(QWidget* page);
    void buildCastPage(QWidget* page);
    void buildShortcutPage(QWidget* page);
    void setTexts();
    void fitStatusRow();
    // Sizes the settings rows to their texts in the current language.
    void fitTextRows();
    void reloadMicrophoneList();
    int microphoneCount() const;
    // Combo entry -> microphone index (-1: none).
    int entryToMicIndex(int entry) const;
    void selectSceneButton(int mode);
    void setCameraLabel(bool on);

    Form ui{};
    LanguageSettingPage* pageLanguage = nullptr;
    QList<QLabel*> shortcutNames;
    QList<QLabel*> shortcutKeys;
    QLabel* settingCenterLabel = nullptr;
    QLabel* castTitleLabel = nullptr;
    QLabel* shortcutTitleLabel = nullptr;
    QLabel* wifiNotGoodLabel = nullptr;
    QGroupBox* resolutionGroup = nullptr;
    QGroupBox* fpsGroup = nullptr;
    QGroupBox* wifiGroup = nullptr;
    SettingsWindowStore store;
};
