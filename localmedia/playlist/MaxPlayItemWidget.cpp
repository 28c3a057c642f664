/*
 * Builds the popup's buttons lazily and turns each click into a signal on the event hub.
 * showForItem records the entry and refreshes the play text, so it has to run before the popup is
 * shown for another entry. The slots hide the popup first, then emit if a hub exists. Only the
 * play signal carries the entry's index; the move, pin and delete signals carry none, so the
 * playlist panel applies them to its own selected row.
 */
#include "localmedia/playlist/MaxPlayItemWidget.h"

#include <QCoreApplication>
#include <QPushButton>

#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "shell/hub/OzraIntermidate.h"

namespace localmedia {

namespace {

QString tr8(const char* text) {
    return QCoreApplication::translate("TeskarTextDef", text);
}

// True only for the loaded entry while its player runs; a paused entry yields false and so gets
// the play text.
bool entryIsPlaying(int index) {
    const LocalPlaybackState* playback = activeLocalPlayback.load();
    return index == playingVideoIndex.load() && playback != nullptr && !playback->paused.load();
}

}  // namespace

MaxPlayItemWidget::MaxPlayItemWidget(QWidget* parent) : QWidget(parent) {
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    buttonStyle_ = QStringLiteral(
        "QPushButton {   background-color: transparent;   padding-left: 20px;   padding-right: "
        "20px;   color: #333333;   font-size: 13px;   border: none;   text-align: "
        "left;}QPushButton:hover {   background-color: #E0E0E0;   border-radius: 4px;}");
    panelStyle_ = QStringLiteral("QWidget {   background-color: #FFFFFF;   border-radius: 8px;}");
    setStyleSheet(panelStyle_);
}

MaxPlayItemWidget::~MaxPlayItemWidget() = default;

QPushButton* MaxPlayItemWidget::makeButton(const QString& text, int row,
                                           void (MaxPlayItemWidget::*slot)()) {
    auto* button = new QPushButton(text, this);
    button->setStyleSheet(buttonStyle_);
    // Row 0 starts at y = 5 and row 5 at 5 * 32 + 5 = 165, ending at 197; the popup's height of 6
    // * 32 + 10 = 202 leaves 5 pixels below it.
    button->setGeometry(0, row * kRowHeight + 5, kMenuWidth, kRowHeight);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

void MaxPlayItemWidget::showForItem(int index) {
    entryIndex_ = index;
    const QString playText = tr8(entryIsPlaying(index) ? "暂停" : "播放");
    // The buttons are made once and reused; making them again would stack a second set over the
    // first.
    if (built_) {
        playButton_->setText(playText);
        return;
    }
    playButton_ = makeButton(playText, 0, &MaxPlayItemWidget::onPlayBtnClicked);
    moveUpButton_ = makeButton(tr8("上移素材"), 1, &MaxPlayItemWidget::onUpBtnClicked);
    moveDownButton_ = makeButton(tr8("下移素材"), 2, &MaxPlayItemWidget::onDownBtnClicked);
    deleteButton_ = makeButton(tr8("删除素材"), 3, &MaxPlayItemWidget::onDeleteBtnClicked);
    pinTopButton_ = makeButton(tr8("置顶素材"), 4, &MaxPlayItemWidget::onPinUpBtnClicked);
    pinBottomButton_ = makeButton(tr8("置底素材"), 5, &MaxPlayItemWidget::onPinDownBtnClicked);
    setFixedSize(kMenuWidth, 6 * kRowHeight + 10);
    built_ = true;
}

void MaxPlayItemWidget::onUpBtnClicked() {
    hide();
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->maxVideoItemMenuUpSig();
    }
}

void MaxPlayItemWidget::onDownBtnClicked() {
    hide();
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->maxVideoItemMenuDownSig();
    }
}

void MaxPlayItemWidget::onPinUpBtnClicked() {
    hide();
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->maxVideoItemMenuPinUpSig();
    }
}

void MaxPlayItemWidget::onPinDownBtnClicked() {
    hide();
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->maxVideoItemMenuPinDownSig();
    }
}

void MaxPlayItemWidget::onDeleteBtnClicked() {
    hide();
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->maxVideoItemMenuDeleteSig();
    }
}

void MaxPlayItemWidget::onPlayBtnClicked() {
    hide();
    OzraIntermidate* hub = ozraHub();
    if (hub == nullptr) {
        return;
    }
    // This tests for a loaded entry, not a running one, so a paused entry also takes the pause
    // signal although its button shows the play text. Sending it as a play request would do
    // nothing, because the panel ignores the index that is already playing.
    if (entryIndex_ == playingVideoIndex.load() && activeLocalPlayback.load() != nullptr) {
        emit hub->pauseLocalFileSig();
    } else {
        emit hub->maxVideoItemMenuPlaySig(entryIndex_);
    }
}

}  // namespace localmedia
