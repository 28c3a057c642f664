#pragma once

#include <functional>
#include <vector>

#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/probe/LocalMediaBatch.h"

class QContextMenuEvent;
class QLabel;
class QPushButton;
class QScrollArea;

// The playlist panel of the preview window: one row per playlist entry and
// the tool buttons to add, delete, move up, move down, pin to the top, pin
// to the bottom and hide. It owns the list operations and keeps the index of
// the playing entry on the same file while entries move or disappear;
// starting, switching and pausing playback it only asks for through the
// event hub. Adding files probes them as a batch on Qt's global thread pool
// (one batch at a time; the add button is disabled meanwhile).
//
// After every operation the rows mirror the list: as many rows as entries,
// in the same order, each row's index equal to its position (entries the
// main window appended get their rows at the next full rebuild).
//
// Threads: GUI thread only; the batch probe runs on a pool thread and
// touches nothing of the panel.
namespace localmedia {

class VideoListItem;

class PlaylistPanel : public QWidget {
    Q_OBJECT

public:
    // Chooses files to add: (parent, title, start folder, filter) -> paths.
    using FileChooser =
        std::function<QStringList(QWidget*, const QString&, const QString&, const QString&)>;
    using BatchLoader = std::function<LocalMediaBatchResult(const QStringList&, bool, bool)>;

    explicit PlaylistPanel(QWidget* parent = nullptr);
    ~PlaylistPanel() override;
    PlaylistPanel(const PlaylistPanel&) = delete;
    PlaylistPanel& operator=(const PlaylistPanel&) = delete;
    PlaylistPanel(PlaylistPanel&&) = delete;
    PlaylistPanel& operator=(PlaylistPanel&&) = delete;

    // Replace the file dialog and the probe (tests).
    void setFileChooser(FileChooser chooser) { chooseFiles_ = std::move(chooser); }
    void setBatchLoader(BatchLoader loader) { loadBatch_ = std::move(loader); }

    int selectedIndex() const { return selectedIndex_; }
    int listWidth() const { return listWidth_; }
    bool loading() const { return loading_; }
    const std::vector<VideoListItem*>& rows() const { return rows_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* hideButton() const;

public slots:
    // Full rebuild from the playlist (also called by the preview window
    // when it starts the whole playlist).
    void reloadItems();
    void addItemWidget(int index);
    void relayoutItems();
    void retranslateTexts();
    void selectItem(int index);
    void playVideoAt(int index);
    void onItemRightClicked(QContextMenuEvent* event, int index);
    void onItemPauseRequested();
    void highlightPlayingItem();
    void hidePanel();
    void addVideos();
    void onBatchLoaded();
    void moveSelectedVideoUp();
    void moveSelectedVideoDown();
    void pinSelectedVideoToTop();
    void pinSelectedVideoToBottom();
    void deleteSelectedVideo();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(PlaylistOperation operation);
    QRect rowGeometry(int index) const;

    int listWidth_ = 0;
    int rowHeight_ = 55;
    int unit_ = 10;
    int selectedIndex_ = -1;
    // Children:
    QPushButton* moveUpButton_ = nullptr;
    QPushButton* moveDownButton_ = nullptr;
    QPushButton* pinTopButton_ = nullptr;
    QPushButton* pinBottomButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QWidget* titleBar_ = nullptr;
    QWidget* buttonBar_ = nullptr;
    QWidget* listContainer_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QPushButton* hideButton_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    std::vector<VideoListItem*> rows_;  // children of listContainer_
    bool loading_ = false;
    QFutureWatcher<LocalMediaBatchResult>* watcher_ = nullptr;  // child while a batch runs
    FileChooser chooseFiles_;
    BatchLoader loadBatch_;
};

}  // namespace localmedia
