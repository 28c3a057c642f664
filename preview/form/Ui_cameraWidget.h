#pragma once

#include <QString>

class ClickableLabel;
class CustomComboBox;
class MyMenuWidget;
class OutlinedLabel;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;
class VCamSwitcherLabel;
class ozradragablewidget;

namespace localmedia {
class LocalVideoSlider;
class MaxPlayItemWidget;
class PlaylistPanel;
}  // namespace localmedia

namespace media {
class OzraScreenCastWidget;
}

// The preview window's form: a fixed tree of child widgets with absolute
// geometry, object names and style sheets over a black 400 x 855 window.
// The window's other parts move, show, hide and fill these widgets by the
// object names given here. Qt parenthood owns the widgets.
//
// Threads: GUI thread only.
class Ui_cameraWidget {
public:
    media::OzraScreenCastWidget* dx11Widget = nullptr;
    QLabel* fpsLabel = nullptr;
    ozradragablewidget* widget = nullptr;
    QPushButton* closeBtn = nullptr;
    QPushButton* maxBtn = nullptr;
    QPushButton* minBtn = nullptr;
    VCamSwitcherLabel* liveStatusLabel = nullptr;
    QPushButton* pinTopBtn = nullptr;
    ClickableLabel* volumeLabel = nullptr;
    QPushButton* normalBtn = nullptr;
    QPushButton* castSubFuncBtn = nullptr;
    QLabel* changeResLabel = nullptr;
    ClickableLabel* micVolumeLabel = nullptr;
    OutlinedLabel* label16_9 = nullptr;
    QWidget* volumeControlWidget = nullptr;
    ClickableLabel* volumeControlLabel = nullptr;
    QSlider* volumeSlider = nullptr;
    QLabel* volueValueLabel = nullptr;
    QWidget* localFilevVideoPlayInfoWidget = nullptr;
    QPushButton* localFilePreVideoBtn = nullptr;
    QPushButton* localFileNextVideoBtn = nullptr;
    QPushButton* localFilePauseBtn = nullptr;
    QLabel* localFileVideoTimeIndicatorLabel = nullptr;
    localmedia::LocalVideoSlider* horizontalSlider = nullptr;
    QPushButton* localFileVideoListBtn = nullptr;
    localmedia::PlaylistPanel* videoListWidget = nullptr;
    MyMenuWidget* menuWidget = nullptr;
    localmedia::MaxPlayItemWidget* maxVideoListItemMenuWidget = nullptr;
    QComboBox* comboBox = nullptr;
    QWidget* micSettingWidget = nullptr;
    QWidget* micVolumeCtrWidget = nullptr;
    ClickableLabel* micVolumeCtrLabel = nullptr;
    QSlider* micVolumeSlider = nullptr;
    QLabel* micVolumeValueLabel = nullptr;
    QWidget* micNoiseWidget = nullptr;
    ClickableLabel* micNoiseCtrLabel = nullptr;
    QSlider* micNoiseSlider = nullptr;
    QLabel* micNoiseValueLabel = nullptr;
    QWidget* micListsWidget = nullptr;
    CustomComboBox* micListsCmb = nullptr;

    // Builds the widgets on `window` in table order, then retranslateUi.
    void setupUi(QWidget* window);
    // The form's own texts (context "cameraWidget"): the speaker and
    // microphone tooltips of the title bar.
    void retranslateUi(QWidget* window);
};

// The style sheet of a title-bar picture button.
QString titleBarButtonStyle(const char* image);
