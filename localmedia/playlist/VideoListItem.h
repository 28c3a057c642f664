#pragma once

#include <QWidget>

class QContextMenuEvent;
class QLabel;
class QMenu;

// One row of the playlist panel: thumbnail, file name and duration of the
// entry it shows. It turns mouse actions into signals the panel handles:
// any press selects, a double click plays, and the context menu offers
// pause or resume and the repeat mode for the loaded entry, play for the
// others, and the five list operations. While the preview window is
// maximised the right click asks the panel for the preview window's item
// popup instead (maxRightClickSig) and shows nothing itself.
//
// Threads: GUI thread only; created and deleted by the panel.
namespace localmedia {

class VideoListItem : public QWidget {
    Q_OBJECT

public:
    // Builds the row of localPlaylist()[index] (index must be valid).
    VideoListItem(QWidget* parent, int index);
    ~VideoListItem() override;
    VideoListItem(const VideoListItem&) = delete;
    VideoListItem& operator=(const VideoListItem&) = delete;
    VideoListItem(VideoListItem&&) = delete;
    VideoListItem& operator=(VideoListItem&&) = delete;

    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    QString durationText() const { return durationText_; }
    QLabel* nameLabel() const { return nameLabel_; }
    // The context menu while it is open (tests look at its actions).
    QMenu* openMenu() const;

signals:
    void clicked(int index);
    void myDoubleClicked(int index);
    void myPauseVideoSig();
    void upVideoSig();
    void downVideoSig();
    void pinUpVideoSig();
    void pinDownVideoSig();
    void deleteVideoSig();
    void maxRightClickSig(QContextMenuEvent* event, int index);

public slots:
    void onUpVideo();
    void onDownVideo();
    void onPinUpVideo();
    void onPinDownVideo();
    void onDeleteVideo();
    void onPlayVideo();
    void onPauseVideo();
    void onChangeCycleMode();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Fills `menu` with the actions for this row's entry.
    void buildMenu(QMenu& menu);

    QLabel* thumbnailLabel_ = nullptr;  // child
    QLabel* nameLabel_ = nullptr;       // child
    QLabel* durationLabel_ = nullptr;   // child
    QString durationText_;
    int index_ = 0;
};

}  // namespace localmedia
