/*
 * Copies the shared microphone index into the window and marks the settings as loaded.
 */
#include "ui/SettingWidget.h"

#include "shell/hub/ProcessValues.h"

SettingWidget::SettingWidget(QWidget* parent) : QWidget(parent, Qt::Window) {
    hide();
}

void SettingWidget::loadConfigInfo() {
    SettingsValues& values = processSettings();
    shownMicIndex_ = values.micIndex;
    // With microphoneCount() at 0, each index except -1 is out of range: both 0 and 2 become -1.
    if (values.cacheSettingsLoaded &&
        (values.micIndex < -1 || values.micIndex >= microphoneCount())) {
        shownMicIndex_ = -1;
    }
    configLoaded_ = true;
}
