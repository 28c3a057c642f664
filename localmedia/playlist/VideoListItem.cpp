/*
 * Shows one playlist entry as a row with thumbnail, duration and file name, and reports what the
 * user does with it. The entry's data is taken from the playlist once, at construction; afterwards
 * the row knows only its index, which its owner has to update when entries move. Mouse and menu
 * actions end in signals and leave the playlist untouched. The exception is the loop mode, which
 * the menu switches directly in shared state.
 */
#include "localmedia/playlist/VideoListItem.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStyleOption>

#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/playlist/LocalPlaylist.h"

namespace localmedia {

namespace {

QString tr8(const char* text) {
    return QCoreApplication::translate("TeskarTextDef", text);
}

constexpr char kMenuStyle[] =
    "QMenu {   background-color: #FFFFFF;   border-radius: 8px;   padding: 5px 0;}QMenu::item { "
    "  padding: 5px 45px 5px 15px;   margin: 2px 5px;   border-radius: 4px;   color: #333333;   "
    "font-size: 12px;}QMenu::item:selected {   background-color: #E0E0E0;}";

// A picture scaled to exactly the label's size, clipped to rounded corners.
class ThumbnailLabel : public QLabel {
public:
    explicit ThumbnailLabel(QWidget* parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAlignment(Qt::AlignCenter);
    }
    // Set by the owner after construction; while it is null nothing is drawn in its place.
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 3, 3);
        painter.setClipPath(clip);
        if (!picture.isNull()) {
            painter.drawPixmap(
                rect(), picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        // Ended explicitly because the base class opens its own painter on this widget, and only
        // one may be active at a time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

}  // namespace

VideoListItem::VideoListItem(QWidget* parent, int index) : QWidget(parent), index_(index) {
    setAttribute(Qt::WA_StyledBackground);
    // Style sheets spell the namespace separator of a class name as "--".
    setStyleSheet(
        QStringLiteral("localmedia--VideoListItem { background: #333333; } "
                       "localmedia--VideoListItem:hover { background: #3A3A3A; }"));
    // at() throws for an index outside the playlist, so the caller has to check it first, as
    // PlaylistPanel::addItemWidget does.
    const LocalMediaItem& item = localPlaylist().at(static_cast<std::size_t>(index));
    auto* thumbnail = new ThumbnailLabel(this);
    thumbnail->picture = item.thumbnail;
    thumbnailLabel_ = thumbnail;
    if (localPlaylistPortrait()) {
        // Portrait rows are 110 pixels wide and landscape rows 140, hence a narrow or a wide
        // thumbnail; resizeEvent repeats these sizes and has to be changed with them.
        thumbnailLabel_->setFixedSize(32, 51);
    } else {
        thumbnailLabel_->setFixedSize(66, 45);
    }
    durationText_ = formatPlaybackTime(item.durationSeconds);
    durationLabel_ = new QLabel(durationText_, this);
    durationLabel_->setStyleSheet(QStringLiteral("color:#A8A8A8;border:none;"));
    QFont small = durationLabel_->font();
    small.setPixelSize(9);
    durationLabel_->setFont(small);
    nameLabel_ = new QLabel(QFileInfo(item.path).fileName(), this);
    nameLabel_->setStyleSheet(QStringLiteral("color:#ECECEC;border:none;"));
    QFont name = nameLabel_->font();
    name.setPixelSize(11);
    nameLabel_->setFont(name);
}

VideoListItem::~VideoListItem() = default;

void VideoListItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (localPlaylistPortrait()) {
        thumbnailLabel_->setGeometry(3, 2, 32, 51);
        nameLabel_->setGeometry(42, 2, 63, 15);
        durationLabel_->setGeometry(42, 19, 35, 10);
    } else {
        thumbnailLabel_->setGeometry(3, 5, 66, 45);
        // The text starts at x = 76, to the right of the thumbnail's edge at 3 + 66 = 69, and ends
        // at 139, just inside the 140-pixel row.
        nameLabel_->setGeometry(76, 2, 63, 15);
        durationLabel_->setGeometry(76, 19, 35, 15);
    }
}

// Overriding paintEvent replaces the default painting, so the style sheet background is drawn here
// through PE_Widget before the border goes on top.
void VideoListItem::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(QPen(QColor(80, 80, 80), 2));
    // The two-pixel pen is centred on the widget's edge, so its outer half is clipped and about
    // one pixel remains visible.
    painter.drawRect(rect());
}

void VideoListItem::mousePressEvent(QMouseEvent* event) {
    // There is no test for the button, so a right press selects the row too. The context menu
    // depends on that: its move, pin and delete signals carry no index and act on the panel's
    // selection.
    emit clicked(index_);
    event->accept();
}

void VideoListItem::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers a normal press before the double click, so the row is already selected when play
    // is requested.
    emit myDoubleClicked(index_);
    event->accept();
}

QMenu* VideoListItem::openMenu() const {
    // A closed menu lingers until its deferred deletion; only the open one
    // counts.
    for (QMenu* menu : findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (menu->isVisible()) {
            return menu;
        }
    }
    return nullptr;
}

// The entries reflect the playback state at the moment the menu opens; a later change doesn't
// relabel an open menu. A row that isn't the loaded one gets a plain play action and no loop mode
// entry.
void VideoListItem::buildMenu(QMenu& menu) {
    LocalPlaybackState* playback = activeLocalPlayback.load();
    const bool loadedRow = index_ == playingVideoIndex.load() && playback != nullptr;
    if (loadedRow) {
        const bool paused = playback->paused.load();
        menu.addAction(tr8(paused ? "播放" : "暂停"), this, &VideoListItem::onPauseVideo);
        // The text names the loop mode now in force, not the one a click switches to.
        menu.addAction(tr8(singleLoopPlayback.load() ? "单循环播放" : "列表循环播放"), this,
                       &VideoListItem::onChangeCycleMode);
    } else {
        menu.addAction(tr8("播放"), this, &VideoListItem::onPlayVideo);
    }
    menu.addAction(tr8("上移素材"), this, &VideoListItem::onUpVideo);
    menu.addAction(tr8("下移素材"), this, &VideoListItem::onDownVideo);
    menu.addAction(tr8("删除素材"), this, &VideoListItem::onDeleteVideo);
    menu.addAction(tr8("置顶素材"), this, &VideoListItem::onPinUpVideo);
    menu.addAction(tr8("置底素材"), this, &VideoListItem::onPinDownVideo);
}

void VideoListItem::contextMenuEvent(QContextMenuEvent* event) {
    // With the preview maximised the row opens no menu of its own but passes the event on, and the
    // panel asks for the separate popup.
    if (previewWindowMaximized.load()) {
        emit maxRightClickSig(event, index_);
        return;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QLatin1String(kMenuStyle));
    buildMenu(*menu);
    // popup returns at once, so the menu lives on the heap and deletes itself when closed.
    menu->popup(event->globalPos());
}

void VideoListItem::onUpVideo() {
    emit upVideoSig();
}

void VideoListItem::onDownVideo() {
    emit downVideoSig();
}

void VideoListItem::onPinUpVideo() {
    emit pinUpVideoSig();
}

void VideoListItem::onPinDownVideo() {
    emit pinDownVideoSig();
}

void VideoListItem::onDeleteVideo() {
    emit deleteVideoSig();
}

void VideoListItem::onPlayVideo() {
    // Shares the double click's signal, so both ways of starting an entry pass through the same
    // checks in the panel.
    emit myDoubleClicked(index_);
}

void VideoListItem::onPauseVideo() {
    emit myPauseVideoSig();
}

void VideoListItem::onChangeCycleMode() {
    bool mode = singleLoopPlayback.load();
    // Flips the flag atomically. If another thread changes it from false to true after the load,
    // the exchange fails and reloads mode as true, and the next round stores false; a separate
    // load and store could lose that change. The weak form may also fail without cause, which the
    // loop absorbs.
    while (!singleLoopPlayback.compare_exchange_weak(mode, !mode)) {
    }
}

}  // namespace localmedia
