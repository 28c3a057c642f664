#pragma once

#include <QWidget>

// The settings window. Stand-in: a hidden child window that takes the
// process-wide settings values when the settings are loaded; the settings
// window of this folder replaces it. GUI thread.
class SettingWidget : public QWidget {
    Q_OBJECT

public:
    explicit SettingWidget(QWidget* parent = nullptr);

    // Takes the controls' values from processSettings(); with the cache
    // settings loaded, a microphone index outside the current list becomes -1.
    void loadConfigInfo();
    bool configLoaded() const { return configLoaded_; }
    int shownMicIndex() const { return shownMicIndex_; }
    // Number of entries of the microphone list (no list in this stand-in).
    int microphoneCount() const { return 0; }

private:
    bool configLoaded_ = false;
    int shownMicIndex_ = -1;
};
