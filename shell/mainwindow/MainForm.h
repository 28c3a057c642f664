#pragma once

class ClickableLabel;
class ClickableWidget;
class HoverLabel;
class HoverWidget;
class QFrame;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class roundbutton;

namespace shell {

// The main window's form: the widget tree of the start page with its object
// names, kinds, parents, geometry and styles, built by hand the way a
// designer form would be (absolute geometry inside two box layouts). The
// members are named after the objects; every widget is owned by its Qt
// parent, the form object only points at them.
//
//   centralwidget > widget_4 > widget:
//     topWidget      title bar: product name, settings, separator,
//                    minimise, close, account and sign-in buttons
//     bottomWidget   status bar: support link, version, first-cast hint
//     widget_2       page body: the connect box (Wi-Fi and cable pages of
//                    stackedWidget) on the left, the waiting picture and
//                    text and the local-media box on the right, the USB
//                    progress bar along the bottom
//
// Texts are set by setupForm (the form's own, context "MainWindow") and by
// the main page's refreshLanguage; pictures by the main page's set-up.
//
// Threads: GUI thread only.
struct MainForm {
    // Builds the tree into `window` (object name "MainWindow", 890 x 530),
    // selects page 0 of stackedWidget and applies the form texts.
    void setupForm(QMainWindow* window);
    // The form's own texts again (window title, product name, the captions
    // of the network rows, the step numbers).
    void retranslateForm(QMainWindow* window);

    QWidget* centralwidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widget_4 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;

    QWidget* topWidget = nullptr;
    QLabel* label_19 = nullptr;
    QPushButton* settingBtn = nullptr;
    QLabel* label_5 = nullptr;
    QPushButton* minBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    roundbutton* userBtn = nullptr;
    QPushButton* notloginBtn = nullptr;

    QWidget* bottomWidget = nullptr;
    ClickableLabel* pcLogo = nullptr;
    ClickableLabel* techSupLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* waittingLabel = nullptr;
    QFrame* bottomLine = nullptr;
    QFrame* topLine = nullptr;

    QWidget* widget_2 = nullptr;
    QWidget* widget_5 = nullptr;
    QWidget* uploadShadowWidget = nullptr;
    QWidget* uploadWidget = nullptr;
    QLabel* label_31 = nullptr;
    ClickableWidget* browseLocalFileWidget = nullptr;
    QLabel* uploadLabel = nullptr;
    QLabel* choseFrmPcLabel = nullptr;
    QLabel* browseFrmLocalFileLabel = nullptr;
    HoverLabel* rightArrowLabel = nullptr;
    QLabel* waittingCntLogoLabel = nullptr;
    QLabel* label_2 = nullptr;

    QWidget* leftShadowWidget = nullptr;
    QWidget* leftWidget = nullptr;
    QLabel* label = nullptr;
    HoverWidget* wifiBtnWidget = nullptr;
    QLabel* wifiLogoLabel = nullptr;
    QLabel* wifiwordLabel = nullptr;
    HoverWidget* cableBtnWidget = nullptr;
    QLabel* cableLogoLabel = nullptr;
    QLabel* cablewordLabel = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QProgressBar* progressBar = nullptr;

    // Wi-Fi page.
    QWidget* page = nullptr;
    QWidget* widget_8 = nullptr;
    QLabel* wifiStep1Label = nullptr;
    QLabel* wifiStep2Label = nullptr;
    QLabel* wifiTipLogoLabel = nullptr;
    QLabel* wifiStep3Label = nullptr;
    QWidget* wifiInfoWidget = nullptr;
    QFrame* line = nullptr;
    QFrame* line_2 = nullptr;
    QFrame* line_3 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* devNameLabel = nullptr;
    QLabel* label_11 = nullptr;
    QLabel* ipAddressTxtLabel = nullptr;
    QLabel* label_13 = nullptr;
    QLabel* networkNameTxtLabel = nullptr;
    QLabel* wifiQuestionLogoLabel = nullptr;
    ClickableLabel* wifiHyperLinkLabel = nullptr;

    // Cable page.
    QWidget* page_2 = nullptr;
    QWidget* widget_11 = nullptr;
    QWidget* downAppWidget = nullptr;
    QLabel* openAppOnPhoneLabel = nullptr;
    ClickableLabel* downloadLogoLabel = nullptr;
    QWidget* widget_12 = nullptr;
    QLabel* label_18 = nullptr;
    QLabel* connectWithWireLabel = nullptr;
    QLabel* cntPcAndPhoneWithWireLabel = nullptr;
    QWidget* widget_13 = nullptr;
    QLabel* label_22 = nullptr;
    QLabel* startUsingLabel = nullptr;
    QLabel* autoCastLabel = nullptr;
    QWidget* widget_14 = nullptr;
    QLabel* label_25 = nullptr;
    QLabel* closeCastLabel = nullptr;
    QLabel* closeCastInfoLabel = nullptr;
    ClickableLabel* wifiHyperLinkLabel_2 = nullptr;
    QLabel* wifiQuestionLogoLabel_2 = nullptr;
};

}  // namespace shell
