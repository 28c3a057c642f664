/*
 * Turns the panel's command slots into hub signals, sent through one helper, and hides the panel
 * with every command. Without a hub the command is dropped but the panel still hides.
 */
#include "preview/menus/MyMenuWidget.h"

#include "shell/hub/OzraIntermidate.h"

namespace {

// Emits `signal` on the hub when one exists.
template <typename Signal>
void announce(Signal signal) {
    if (OzraIntermidate* hub = ozraHub()) {
        // Signals are public member functions in Qt, so a helper outside the class can emit
        // whichever one it is handed.
        emit(hub->*signal)();
    }
}

}  // namespace

MyMenuWidget::MyMenuWidget(QWidget* parent) : QWidget(parent) {
    // A QWidget subclass does not draw its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget {   background-color: #FFFFFF;   border-radius: 8px;}"));
}

MyMenuWidget::~MyMenuWidget() = default;

void MyMenuWidget::onVcamBtnClicked() {
    announce(&OzraIntermidate::menuWidgetVcamSwitchSig);
    hide();
}

void MyMenuWidget::onCutBtnClicked() {
    // Here the panel is hidden before the signal, so directly connected receivers run with it
    // already out of view.
    hide();
    announce(&OzraIntermidate::localVideoForce169Sig);
}

void MyMenuWidget::onMuteBtnClicked() {
    announce(&OzraIntermidate::menuWidgetMuteSwitchSig);
    hide();
}

void MyMenuWidget::onRotateBtnClicked() {
    announce(&OzraIntermidate::menuWidgetRotateSig);
    hide();
}

void MyMenuWidget::onFpsBtnClicked() {
    announce(&OzraIntermidate::menuWidgetFpsSig);
    hide();
}

void MyMenuWidget::onExitFullScreenBtnClicked() {
    announce(&OzraIntermidate::menuWidgetExitFSSig);
    hide();
}

void MyMenuWidget::onResetBtnClicked() {
    announce(&OzraIntermidate::menuWidgetResetSig);
    hide();
}

void MyMenuWidget::onCycleBtnClicked() {
    announce(&OzraIntermidate::menuWidgetChangeRecycleSig);
    hide();
}

void MyMenuWidget::onCloseCastBtnClicked() {
    hide();
    announce(&OzraIntermidate::menuWidgetCloseSig);
}

void MyMenuWidget::refreshLanguage(int) {
}
