/*
 * Keeps two parallel sequences in step, the shared playlist and the row widgets, and turns clicks
 * on rows, tool buttons and the maximised popup into edits of both. The edits meet in apply, which
 * has the change planned from the current selection and counts, carries it out on list and rows
 * alike, then stores the new playing and selected indices and renumbers the rows. New files come
 * from addVideos, which probes them on a pool thread, and onBatchLoaded, which appends the result
 * back on the GUI thread. Playback requests leave through the event hub, and without a hub they
 * are dropped.
 */
#include "localmedia/playlist/PlaylistPanel.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QtConcurrent/QtConcurrentRun>

#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/playlist/VideoListItem.h"
#include "media/frames/OutputGeometry.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

// The panel's pictures live in this library's resource bundle.
static void initLocalMediaResources() {
    // The macro declares an external function, so it has to be used outside any namespace; that is
    // why this helper stands at global scope.
    Q_INIT_RESOURCE(localmedia);
}

namespace localmedia {

namespace {

// Looks the text up in the shared "TeskarTextDef" context; without a matching translation the
// source text itself comes back.
QString tr8(const char* text) {
    return QCoreApplication::translate("TeskarTextDef", text);
}

// A button drawn as a picture, another picture while the pointer is over it.
class HoverImageButton : public QPushButton {
public:
    HoverImageButton(const QString& normal, const QString& hover, QWidget* parent)
        : QPushButton(parent), normal_(normal), hover_(hover) {
        // With this attribute Qt repaints the button when the pointer enters or leaves, which is
        // what makes paintEvent switch pictures.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A hover picture that failed to load falls back to the normal one, so the button doesn't
        // vanish under the pointer.
        const QPixmap& picture = underMouse() && !hover_.isNull() ? hover_ : normal_;
        if (!picture.isNull()) {
            painter.drawPixmap(rect(), picture);
        }
    }

private:
    QPixmap normal_;
    QPixmap hover_;
};

QPushButton* makeToolButton(const QString& icon, QWidget* parent, int unit) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(unit, unit);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(unit, unit));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("border:none;"));
    return button;
}

// The default file chooser; cancelling the dialog gives an empty list, which addVideos takes as
// nothing to do.
QStringList chooseWithDialog(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

}  // namespace

PlaylistPanel::PlaylistPanel(QWidget* parent)
    : QWidget(parent), chooseFiles_(&chooseWithDialog), loadBatch_(&loadLocalMediaBatch) {
    // Has to come before the first icon is loaded, since the ":/images" paths resolve only once
    // the bundle is registered.
    initLocalMediaResources();
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background:#2A2A2A;"));
    titleBar_ = new QWidget(this);
    titleBar_->setStyleSheet(QStringLiteral("border:none"));
    buttonBar_ = new QWidget(this);
    buttonBar_->setStyleSheet(QString());
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setStyleSheet(QStringLiteral("border:none;"));
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The container follows the viewport's size but not below its minimum height, so the minimum
    // height set in reloadItems and relayoutItems is what makes a long list scrollable. Both
    // scroll bars stay hidden.
    scrollArea_->setWidgetResizable(true);
    // Created without a parent because setWidget below hands ownership to the scroll area.
    listContainer_ = new QWidget();
    listContainer_->setAttribute(Qt::WA_StyledBackground);
    listContainer_->setStyleSheet(QStringLiteral("background:#333333;"));
    scrollArea_->setWidget(listContainer_);

    titleLabel_ = new QLabel(titleBar_);
    titleLabel_->setStyleSheet(
        QStringLiteral("color:rgb(255,255,255);border-left:none;font-size:11px;"));
    hideButton_ =
        new HoverImageButton(QStringLiteral(":/images/camera/closeVideoList.svg"),
                             QStringLiteral(":/images/camera/closeVideoList_red.svg"), titleBar_);
    hideButton_->setFixedSize(8, 8);

    addButton_ = makeToolButton(QStringLiteral(":/images/camera/addVideo.svg"), buttonBar_, unit_);
    deleteButton_ =
        makeToolButton(QStringLiteral(":/images/camera/deleteVideo.svg"), buttonBar_, unit_);
    moveUpButton_ =
        makeToolButton(QStringLiteral(":/images/camera/upVideo.svg"), buttonBar_, unit_);
    moveDownButton_ =
        makeToolButton(QStringLiteral(":/images/camera/downVideo.svg"), buttonBar_, unit_);
    pinTopButton_ =
        makeToolButton(QStringLiteral(":/images/camera/pinUpVideo.svg"), buttonBar_, unit_);
    pinBottomButton_ =
        makeToolButton(QStringLiteral(":/images/camera/pinDownVideo.svg"), buttonBar_, unit_);
    // Sets text on the label and all the buttons, so it can run only after they have been created.
    retranslateTexts();

    // The hub is looked up once, here; a panel built before the hub exists doesn't receive its
    // signals later.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::loadVideoListSig, this, &PlaylistPanel::reloadItems);
        connect(hub, &OzraIntermidate::setPlayingVideosig, this,
                &PlaylistPanel::highlightPlayingItem);
        connect(hub, &OzraIntermidate::maxVideoItemMenuUpSig, this,
                &PlaylistPanel::moveSelectedVideoUp);
        connect(hub, &OzraIntermidate::maxVideoItemMenuDownSig, this,
                &PlaylistPanel::moveSelectedVideoDown);
        connect(hub, &OzraIntermidate::maxVideoItemMenuPinUpSig, this,
                &PlaylistPanel::pinSelectedVideoToTop);
        connect(hub, &OzraIntermidate::maxVideoItemMenuPinDownSig, this,
                &PlaylistPanel::pinSelectedVideoToBottom);
        connect(hub, &OzraIntermidate::maxVideoItemMenuDeleteSig, this,
                &PlaylistPanel::deleteSelectedVideo);
        connect(hub, &OzraIntermidate::maxVideoItemMenuPlaySig, this, &PlaylistPanel::playVideoAt);
    }
    connect(moveUpButton_, &QPushButton::clicked, this, &PlaylistPanel::moveSelectedVideoUp);
    connect(moveDownButton_, &QPushButton::clicked, this, &PlaylistPanel::moveSelectedVideoDown);
    connect(addButton_, &QPushButton::clicked, this, &PlaylistPanel::addVideos);
    connect(deleteButton_, &QPushButton::clicked, this, &PlaylistPanel::deleteSelectedVideo);
    connect(pinTopButton_, &QPushButton::clicked, this, &PlaylistPanel::pinSelectedVideoToTop);
    connect(pinBottomButton_, &QPushButton::clicked, this,
            &PlaylistPanel::pinSelectedVideoToBottom);
    connect(hideButton_, &QPushButton::clicked, this, &PlaylistPanel::hidePanel);
}

PlaylistPanel::~PlaylistPanel() = default;

QPushButton* PlaylistPanel::hideButton() const {
    return hideButton_;
}

void PlaylistPanel::retranslateTexts() {
    titleLabel_->setText(tr8("素材列表"));
    hideButton_->setToolTip(tr8("隐藏素材列表"));
    addButton_->setToolTip(tr8("添加素材"));
    deleteButton_->setToolTip(tr8("删除素材"));
    moveUpButton_->setToolTip(tr8("上移素材"));
    moveDownButton_->setToolTip(tr8("下移素材"));
    pinTopButton_->setToolTip(tr8("置顶素材"));
    pinBottomButton_->setToolTip(tr8("置底素材"));
}

void PlaylistPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int u = unit_;
    titleBar_->setGeometry(10, 10, w - 10, 20);
    // The title takes the top 30 pixels and the button bar the bottom three units. With a height
    // of 400 and a unit of 10 the list spans y = 30 to 370 and the bar 370 to 400.
    scrollArea_->setGeometry(0, 30, w, h - 3 * u - 30);
    buttonBar_->setGeometry(0, h - 3 * u, w, 3 * u);
    titleLabel_->setGeometry(0, 0, 50, 16);
    hideButton_->move(titleBar_->width() - 20, 5);
    const bool landscape = media::frameIsLandscape.load();
    const int first = landscape ? 2 : 1;
    QPushButton* const order[] = {pinTopButton_,    moveUpButton_, moveDownButton_,
                                  pinBottomButton_, addButton_,    deleteButton_};
    for (int i = 0; i < 6; ++i) {
        // Buttons are one unit wide with a one-unit gap. With a unit of 10 they start at x = 20,
        // 40 .. 120 for a landscape frame and at 10, 30 .. 110 otherwise.
        order[i]->move((first + 2 * i) * u, u);
    }
    relayoutItems();
}

// Rows repeat every 60 pixels (55 plus a gap of 5), so row 2 starts at y = 125. The width depends
// on listWidth_, which is 0 until reloadItems has run.
QRect PlaylistPanel::rowGeometry(int index) const {
    return QRect(10, index * (rowHeight_ + 5) + 5, listWidth_ - 20, rowHeight_);
}

void PlaylistPanel::reloadItems() {
    retranslateTexts();
    for (VideoListItem* row : rows_) {
        delete row;
    }
    rows_.clear();
    // The selection is dropped because the rebuilt rows need not match the old positions; move,
    // pin and delete then have no selected row until one is chosen again.
    selectedIndex_ = -1;
    // Set before the rows are added, because rowGeometry reads it: 130 pixels for a portrait
    // playlist, 160 for a landscape one, which gives rows of 110 or 140.
    listWidth_ = unit_ * (localPlaylistPortrait() ? 13 : 16);
    for (int i = 0; i < static_cast<int>(localPlaylist().size()); ++i) {
        addItemWidget(i);
    }
    // Three rows need 3 * 60 + 10 = 190 pixels; the last one ends at 180.
    listContainer_->setMinimumHeight((rowHeight_ + 5) * static_cast<int>(rows_.size()) + 10);
}

// Appends the row at the end of rows_, so callers have to pass indices in ascending order,
// starting at the current row count, to keep rows and list aligned. The container's minimum height
// is left to the caller.
void PlaylistPanel::addItemWidget(int index) {
    if (index < 0 || index >= static_cast<int>(localPlaylist().size())) {
        return;
    }
    auto* row = new VideoListItem(listContainer_, index);
    connect(row, &VideoListItem::clicked, this, &PlaylistPanel::selectItem);
    connect(row, &VideoListItem::myDoubleClicked, this, &PlaylistPanel::playVideoAt);
    connect(row, &VideoListItem::myPauseVideoSig, this, &PlaylistPanel::onItemPauseRequested);
    connect(row, &VideoListItem::upVideoSig, this, &PlaylistPanel::moveSelectedVideoUp);
    connect(row, &VideoListItem::downVideoSig, this, &PlaylistPanel::moveSelectedVideoDown);
    connect(row, &VideoListItem::pinUpVideoSig, this, &PlaylistPanel::pinSelectedVideoToTop);
    connect(row, &VideoListItem::pinDownVideoSig, this, &PlaylistPanel::pinSelectedVideoToBottom);
    connect(row, &VideoListItem::deleteVideoSig, this, &PlaylistPanel::deleteSelectedVideo);
    connect(row, &VideoListItem::maxRightClickSig, this, &PlaylistPanel::onItemRightClicked);
    rows_.push_back(row);
    row->setGeometry(rowGeometry(index));
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    row->show();
}

// Makes each row's index equal to its position again. Rows report their stored index in their
// signals, so skipping this after an edit would select or play the wrong entry.
void PlaylistPanel::relayoutItems() {
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        rows_[static_cast<std::size_t>(i)]->setIndex(i);
        rows_[static_cast<std::size_t>(i)]->setGeometry(rowGeometry(i));
    }
    listContainer_->setMinimumHeight((rowHeight_ + 5) * static_cast<int>(rows_.size()) + 10);
}

// Common path of all five list operations. The planning step gets only counts and indices and
// decides whether the operation applies; nothing is changed before both early returns have been
// passed.
void PlaylistPanel::apply(PlaylistOperation operation) {
    std::vector<LocalMediaItem>& list = localPlaylist();
    const PlaylistEdit edit = planPlaylistOperation(
        operation, selectedIndex_, static_cast<int>(list.size()), static_cast<int>(rows_.size()),
        playingVideoIndex.load(), activeLocalPlayback.load() != nullptr);
    // A delete refused on account of the playing entry is announced through the hub, while an
    // operation that merely doesn't apply ends silently.
    if (edit.refusedPlayingDelete) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->deleNowVideoSig();
        }
        return;
    }
    if (!edit.applies) {
        return;
    }
    const auto first = static_cast<std::size_t>(edit.first);
    if (operation == PlaylistOperation::Delete) {
        list.erase(list.begin() + edit.first);
        delete rows_[first];
        rows_.erase(rows_.begin() + edit.first);
    } else {
        // Moves and pins alike exchange the two planned positions. With positions 0 and 3, the
        // entries at 1 and 2 stay where they are. The row widgets are exchanged too, so a row's
        // colour travels with its entry.
        const auto second = static_cast<std::size_t>(edit.second);
        std::swap(list[first], list[second]);
        std::swap(rows_[first], rows_[second]);
    }
    // The playing index is a position, not a file, so it has to be rewritten with every edit to
    // keep naming the same entry.
    playingVideoIndex.store(edit.playingIndex);
    selectedIndex_ = edit.selectedIndex;
    relayoutItems();
}

void PlaylistPanel::moveSelectedVideoUp() {
    apply(PlaylistOperation::MoveUp);
}

void PlaylistPanel::moveSelectedVideoDown() {
    apply(PlaylistOperation::MoveDown);
}

void PlaylistPanel::pinSelectedVideoToTop() {
    apply(PlaylistOperation::PinTop);
}

void PlaylistPanel::pinSelectedVideoToBottom() {
    apply(PlaylistOperation::PinBottom);
}

void PlaylistPanel::deleteSelectedVideo() {
    apply(PlaylistOperation::Delete);
}

void PlaylistPanel::selectItem(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) {
        return;
    }
    selectedIndex_ = index;
    const int playing = playingVideoIndex.load();
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        // The playing row keeps its highlight even when it is the one selected; selectedIndex_
        // still changes.
        if (i == playing) {
            continue;
        }
        rows_[static_cast<std::size_t>(i)]->setStyleSheet(
            i == index ? QStringLiteral("background-color: #504D4D;")
                       : QStringLiteral("background-color: #333333;"));
    }
}

// Repaints all rows from the playing index alone, so the selected row loses its colour while
// selectedIndex_ keeps its value.
void PlaylistPanel::highlightPlayingItem() {
    const int playing = playingVideoIndex.load();
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        rows_[static_cast<std::size_t>(i)]->setStyleSheet(
            i == playing ? QStringLiteral("background-color: #0083FC;")
                         : QStringLiteral("background-color: #333333;"));
    }
}

void PlaylistPanel::playVideoAt(int index) {
    // Checks list and rows separately, as the list may hold entries that have no row yet. Asking
    // for the entry that is already playing is ignored, so it doesn't start over.
    if (index < 0 || index >= static_cast<int>(localPlaylist().size()) ||
        index >= static_cast<int>(rows_.size()) || index == playingVideoIndex.load()) {
        return;
    }
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->doubleclickToPlaySig(index);
    }
}

void PlaylistPanel::onItemRightClicked(QContextMenuEvent* event, int index) {
    if (index < 0 || index >= static_cast<int>(localPlaylist().size())) {
        return;
    }
    // The popup's move, pin and delete signals come back without an index, so the row has to be
    // selected before the popup is requested.
    selectedIndex_ = index;
    if (OzraIntermidate* hub = ozraHub()) {
        // The event is valid only during its delivery, so receivers have to use it at once and not
        // keep the pointer.
        emit hub->maxVideoItemRightClickedSig(event, index);
    }
}

void PlaylistPanel::onItemPauseRequested() {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->pauseLocalFileSig();
    }
}

void PlaylistPanel::hidePanel() {
    // The shared flag is cleared along with hiding, so code that reads it sees the panel as
    // closed.
    playlistPanelShown() = false;
    hide();
}

void PlaylistPanel::addVideos() {
    if (loading_) {
        return;
    }
    const QString folder = localMediaDialogFolder(processSettings().lastMediaFolder);
    const QStringList paths =
        chooseFiles_(this, tr8("选择视频文件"), folder, tr8("视频文件 (*.mp4);;所有文件 (*.*)"));
    if (paths.isEmpty()) {
        return;
    }
    loading_ = true;
    addButton_->setEnabled(false);
    watcher_ = new QFutureWatcher<LocalMediaBatchResult>(this);
    // Connected before setFuture, so that a batch finishing very quickly isn't missed.
    connect(watcher_, &QFutureWatcher<LocalMediaBatchResult>::finished, this,
            &PlaylistPanel::onBatchLoaded);
    // Both facts are read here on the GUI thread and passed by value, so the probe on the pool
    // thread doesn't have to touch the playlist.
    const bool checkAgainstList = !localPlaylist().empty();
    const bool listPortrait = localPlaylistPortrait();
    watcher_->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), loadBatch_, paths,
                                          checkAgainstList, listPortrait));
}

void PlaylistPanel::onBatchLoaded() {
    // Covers a call to this public slot while no batch is running.
    if (watcher_ == nullptr) {
        return;
    }
    const LocalMediaBatchResult result = watcher_->result();
    // This slot runs inside the watcher's own signal, so the watcher is deleted later and not on
    // the spot; the result has been copied out before.
    watcher_->deleteLater();
    watcher_ = nullptr;
    loading_ = false;
    addButton_->setEnabled(true);
    const int refusal = batchRefusalCode(result, true);
    // A code of 0 or more refuses the whole batch: it is reported as a notification and the
    // playlist stays as it was.
    if (refusal >= 0) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->popupNotificationSig(static_cast<testDialogMsgCode>(refusal));
        }
        return;
    }
    const int previousCount = static_cast<int>(localPlaylist().size());
    // Has to be worked out before the batch is added, since that changes the list's size. An empty
    // list counts as not mirrored, so the first batch goes through reloadItems, which also sets
    // the row width.
    const bool rowsMirrorList =
        previousCount > 0 && static_cast<int>(rows_.size()) == previousCount;
    const int first = addBatchToPlaylist(result, false);
    if (rowsMirrorList) {
        // With 3 entries and 3 rows, a batch of 2 gives first = 3, and rows 3 and 4 are appended;
        // the existing rows and the selection stay. Had the list held 5 entries against 3 rows, a
        // full rebuild would follow instead.
        for (int i = first; i < static_cast<int>(localPlaylist().size()); ++i) {
            addItemWidget(i);
        }
        relayoutItems();
    } else {
        reloadItems();
    }
    // Makes the folder of the first added file the starting point handed to the next file dialog.
    // Reading that entry relies on an accepted batch having added at least one.
    processSettings().lastMediaFolder =
        QFileInfo(localPlaylist()[static_cast<std::size_t>(first)].path).absolutePath();
}

}  // namespace localmedia
