// The playlist panel, its rows, the item popup and the seek slider, driven
// through their widgets and the event hub as the preview window drives
// them.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/playlist/LocalVideoSlider.h"
#include "localmedia/playlist/MaxPlayItemWidget.h"
#include "localmedia/playlist/PlaylistPanel.h"
#include "localmedia/playlist/VideoListItem.h"
#include "localmedia/tests/support/PlaybackHarness.h"
#include "media/frames/OutputGeometry.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

namespace localmedia {
namespace {

using testing::waitFor;

// Builds a successful batch without touching the disk. The duration of 125 seconds is what the
// rows later show as 02:05.
LocalMediaBatchResult batchOf(std::initializer_list<const char*> paths, bool portrait) {
    LocalMediaBatchResult result;
    result.portrait = portrait;
    for (const char* p : paths) {
        QImage thumbnail(64, 36, QImage::Format_RGB888);
        thumbnail.fill(QColor(40, 120, 200));
        result.items.append(LocalMediaProbeItem{125, QString::fromLatin1(p), thumbnail, portrait});
    }
    return result;
}

// Gives each test a fresh hub and known values in the process-wide playback variables, and records
// what the widgets send through the hub. No player is running, so a pause or play request is
// merely counted or stored and changes no playback state.
class PlaylistWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureApplication();
        hub_ = std::make_unique<OzraIntermidate>();
        // Must come before a test creates its widgets, because their requests travel through the
        // hub set here.
        setOzraHub(hub_.get());
        localPlaylist().clear();
        localPlaylistPortrait() = false;
        playingVideoIndex.store(0);
        previewWindowMaximized.store(false);
        singleLoopPlayback.store(false);
        activeLocalPlayback.store(nullptr);
        QObject::connect(hub_.get(), &OzraIntermidate::popupNotificationSig, &context_,
                         [this](testDialogMsgCode code) { notices_.push_back(code); });
        QObject::connect(hub_.get(), &OzraIntermidate::pauseLocalFileSig, &context_,
                         [this] { ++pauses_; });
        QObject::connect(hub_.get(), &OzraIntermidate::doubleclickToPlaySig, &context_,
                         [this](int index) { played_.push_back(index); });
        QObject::connect(hub_.get(), &OzraIntermidate::deleNowVideoSig, &context_,
                         [this] { ++deleteRefusals_; });
    }
    // The playback state a test stores in the global pointer is a local of that test, so the
    // pointer must not survive it. The global hub pointer is cleared before the hub is destroyed,
    // so it does not dangle in between.
    void TearDown() override {
        activeLocalPlayback.store(nullptr);
        localPlaylist().clear();
        setOzraHub(nullptr);
        hub_.reset();
    }

    // Replaces the list directly, behind the panel's back; a test has to call reloadItems()
    // afterwards to get rows for the entries.
    void fill(std::initializer_list<const char*> paths, bool portrait = false) {
        addBatchToPlaylist(batchOf(paths, portrait), true);
    }

    // Reduces the global list to file names, so "/m/a.mp4" is compared as "a.mp4".
    std::vector<QString> order() const {
        std::vector<QString> paths;
        for (const LocalMediaItem& item : localPlaylist()) {
            paths.push_back(QFileInfo(item.path).fileName());
        }
        return paths;
    }

    std::unique_ptr<OzraIntermidate> hub_;
    QObject context_;
    std::vector<int> notices_;
    std::vector<int> played_;
    int pauses_ = 0;
    int deleteRefusals_ = 0;
};

std::vector<QString> names(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* n : list) {
        out.push_back(QString::fromLatin1(n));
    }
    return out;
}

// Runs list operations through the panel and checks that list, rows, selection and playing index
// stay in step after each one. Later steps start from the order the earlier ones left.
TEST_F(PlaylistWidgetsTest, RowsFollowTheirEntriesThroughTheButtons) {
    fill({"/m/a.mp4", "/m/b.mp4", "/m/c.mp4", "/m/d.mp4"});
    PlaylistPanel panel;
    panel.resize(180, 400);
    panel.reloadItems();
    EXPECT_EQ(panel.listWidth(), 160) << "landscape rows";
    ASSERT_EQ(panel.rows().size(), 4u);
    // Kept as a pointer to show that a swap moves the existing widget with its entry instead of
    // filling the rows anew.
    VideoListItem* rowOfB = panel.rows()[1];
    EXPECT_EQ(rowOfB->nameLabel()->text(), QStringLiteral("b.mp4"));
    EXPECT_EQ(rowOfB->durationText(), QStringLiteral("02:05"));

    playingVideoIndex.store(0);
    panel.selectItem(1);
    panel.pinSelectedVideoToTop();  // a and b swap, the playing a moves to 1
    EXPECT_EQ(order(), names({"b.mp4", "a.mp4", "c.mp4", "d.mp4"}));
    EXPECT_EQ(playingVideoIndex.load(), 1);
    EXPECT_EQ(panel.selectedIndex(), 0);
    EXPECT_EQ(panel.rows()[0], rowOfB) << "the row moved with its entry";
    // A row sends its stored index with its signals, so a stale one after a swap would make a
    // click act on the wrong entry.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel.rows()[static_cast<std::size_t>(i)]->index(), i);
    }
    // The selection followed b to index 0, so this swaps indexes 0 and 3, and the playing a at 1
    // is not affected.
    panel.pinSelectedVideoToBottom();  // b and d swap, no rotation
    EXPECT_EQ(order(), names({"d.mp4", "a.mp4", "c.mp4", "b.mp4"}));
    EXPECT_EQ(panel.rows()[3], rowOfB);
    // Rows are spaced 60 pixels apart with an offset of 5, which puts row 3 at y = 185. The width
    // of 140 is the list's 160 less 10 on both sides.
    EXPECT_EQ(panel.rows()[3]->geometry(), QRect(10, 3 * 60 + 5, 140, 55));

    // The loaded entry cannot be deleted; others can, and the playing index
    // stays on its file.
    LocalPlaybackState loaded;
    activeLocalPlayback.store(&loaded);
    // Index 1 is a, which is also the playing index, so with a state loaded the delete is refused
    // and reported through the hub.
    panel.selectItem(1);
    panel.deleteSelectedVideo();
    EXPECT_EQ(deleteRefusals_, 1);
    EXPECT_EQ(localPlaylist().size(), 4u);
    // Removes d from in front of the playing entry; the index goes from 1 to 0 and still means a.
    panel.selectItem(0);
    panel.deleteSelectedVideo();
    EXPECT_EQ(order(), names({"a.mp4", "c.mp4", "b.mp4"}));
    EXPECT_EQ(playingVideoIndex.load(), 0);
    EXPECT_EQ(panel.rows().size(), 3u);
    EXPECT_EQ(panel.selectedIndex(), -1);
    // With nothing loaded, a can be deleted although the playing index points at it. The index
    // stays 0 and now means c.
    activeLocalPlayback.store(nullptr);
    panel.selectItem(0);
    panel.deleteSelectedVideo();
    EXPECT_EQ(order(), names({"c.mp4", "b.mp4"}));
    EXPECT_EQ(playingVideoIndex.load(), 0);
}

// Covers the three row colours and the two ways to ask for playback, a double click on a row and
// the popup's signal on the hub.
TEST_F(PlaylistWidgetsTest, SelectionAndPlayingColoursAndPlayRequests) {
    fill({"/m/a.mp4", "/m/b.mp4", "/m/c.mp4"});
    PlaylistPanel panel;
    panel.reloadItems();
    // Set after the rows exist, so highlightPlayingItem() is needed to bring the colour to row 2.
    playingVideoIndex.store(2);
    panel.highlightPlayingItem();
    panel.selectItem(0);
    EXPECT_EQ(panel.rows()[0]->styleSheet(), QStringLiteral("background-color: #504D4D;"));
    EXPECT_EQ(panel.rows()[1]->styleSheet(), QStringLiteral("background-color: #333333;"));
    EXPECT_EQ(panel.rows()[2]->styleSheet(), QStringLiteral("background-color: #0083FC;"));
    // A press on a row selects it; a double click asks to play it, unless it
    // is the entry that plays (or was last started).
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the selection can be checked on the next line
    // without running an event loop.
    QCoreApplication::sendEvent(panel.rows()[1], &press);
    EXPECT_EQ(panel.selectedIndex(), 1);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.rows()[1], &twice);
    QCoreApplication::sendEvent(panel.rows()[2], &twice);
    // Row 2 is at the playing index, so its double click adds nothing even though no file is
    // loaded.
    EXPECT_EQ(played_, std::vector<int>{1});
    // The popup's play signal has to come out of the hub again as the same play request a double
    // click makes.
    emit hub_->maxVideoItemMenuPlaySig(0);
    EXPECT_EQ(played_, (std::vector<int>{1, 0}));
}

// A batch loader the test releases when it wants the batch to finish.
struct HeldLoader {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    int calls = 0;
    LocalMediaBatchResult result;
    // Blocks its caller until release(), which keeps the batch in progress while the test looks at
    // the panel. This works because the panel runs the loader off the GUI thread; otherwise
    // click() would not return.
    LocalMediaBatchResult operator()(const QStringList&, bool, bool) {
        std::unique_lock<std::mutex> lock(mutex);
        ++calls;
        // The condition is checked under the mutex before waiting, so a release() that comes
        // before the loader gets here is not lost.
        released.wait(lock, [this] { return open; });
        return result;
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        released.notify_all();
    }
};

// Follows an import from the button through chooser, loader and list, then repeats it with
// material of the other orientation.
TEST_F(PlaylistWidgetsTest, ImportAppendsOneBatchAtATimeAndRefusesTheOtherOrientation) {
    PlaylistPanel panel;
    panel.reloadItems();
    // A mutex cannot be copied, so the loader is shared: the lambda's copy keeps it alive for as
    // long as the panel or its running batch needs it.
    auto loader = std::make_shared<HeldLoader>();
    loader->result = batchOf({"/films/x.mp4", "/films/y.mp4"}, false);
    QString shownFolder;
    QString shownFilter;
    panel.setFileChooser(
        [&](QWidget*, const QString&, const QString& folder, const QString& filter) {
            shownFolder = folder;
            shownFilter = filter;
            return QStringList{QStringLiteral("/films/x.mp4"), QStringLiteral("/films/y.mp4")};
        });
    panel.setBatchLoader(
        [loader](const QStringList& p, bool c, bool o) { return (*loader)(p, c, o); });
    // With no remembered folder the chooser must still be given a start folder, which the check
    // for a non-empty one below relies on.
    processSettings().lastMediaFolder.clear();
    panel.addButton()->click();
    EXPECT_EQ(shownFilter, QStringLiteral("视频文件 (*.mp4);;所有文件 (*.*)"));
    EXPECT_FALSE(shownFolder.isEmpty());
    EXPECT_TRUE(panel.loading());
    EXPECT_FALSE(panel.addButton()->isEnabled());
    panel.addVideos();  // a second request while the batch runs does nothing
    loader->release();
    ASSERT_TRUE(waitFor([&] { return !panel.loading(); }, 30000));
    // A count of 1 proves that the addVideos() call made during loading started no second batch.
    EXPECT_EQ(loader->calls, 1);
    EXPECT_TRUE(panel.addButton()->isEnabled());
    EXPECT_EQ(order(), names({"x.mp4", "y.mp4"}));
    EXPECT_FALSE(localPlaylistPortrait());
    EXPECT_EQ(panel.listWidth(), 160);
    EXPECT_EQ(panel.rows().size(), 2u);
    // The folder of the chosen files is remembered for the next dialog.
    EXPECT_EQ(processSettings().lastMediaFolder, QStringLiteral("/films"));
    EXPECT_TRUE(notices_.empty()) << "a successful import shows nothing";

    // Portrait material is refused with notice 0; the list keeps the rest.
    panel.setBatchLoader([](const QStringList&, bool checkAgainstList, bool listPortrait) {
        EXPECT_TRUE(checkAgainstList);
        EXPECT_FALSE(listPortrait);
        return batchOf({"/films/tall.mp4"}, true);
    });
    panel.addVideos();
    ASSERT_TRUE(waitFor([&] { return !panel.loading(); }, 30000));
    EXPECT_EQ(notices_, std::vector<int>{0});
    EXPECT_EQ(order(), names({"x.mp4", "y.mp4"}));
}

// Compares the menu of the loaded entry with that of another row, then checks that a maximised
// preview gets a request instead of a menu.
TEST_F(PlaylistWidgetsTest, RowMenuOffersPauseAndRepeatModeForTheLoadedEntry) {
    fill({"/m/a.mp4", "/m/b.mp4"});
    PlaylistPanel panel;
    panel.reloadItems();
    LocalPlaybackState loaded;
    activeLocalPlayback.store(&loaded);
    playingVideoIndex.store(0);
    // Sends a right click and returns the open menu with its texts, or null and no texts. It can
    // look at the menu right away because the row opens it without blocking the event handler.
    auto menuTexts = [](VideoListItem* row) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QCoreApplication::sendEvent(row, &event);
        QStringList texts;
        QMenu* menu = row->openMenu();
        if (menu != nullptr) {
            for (QAction* action : menu->actions()) {
                texts << action->text();
            }
        }
        return std::make_pair(menu, texts);
    };
    auto [menu, texts] = menuTexts(panel.rows()[0]);
    ASSERT_NE(menu, nullptr);
    // The loaded entry has seven actions: pause, repeat mode and the five list operations. The
    // second text names the mode in force, here repeating the list.
    EXPECT_EQ(texts, (QStringList{"暂停", "列表循环播放", "上移素材", "下移素材", "删除素材",
                                  "置顶素材", "置底素材"}));
    // Switches to repeating a single entry. The open menu keeps its text; the menu opened below
    // shows the new mode.
    menu->actions()[1]->trigger();
    EXPECT_TRUE(singleLoopPlayback.load());
    menu->actions()[0]->trigger();
    EXPECT_EQ(pauses_, 1);
    menu->close();
    // A loaded but paused entry offers play in place of pause.
    loaded.paused.store(true);
    auto [again, textsAgain] = menuTexts(panel.rows()[0]);
    EXPECT_EQ(textsAgain.mid(0, 2), (QStringList{"播放", "单循环播放"}));
    again->close();
    auto [other, otherTexts] = menuTexts(panel.rows()[1]);
    EXPECT_EQ(otherTexts.first(), QStringLiteral("播放"));
    // One play action and the five list operations; the repeat mode is missing because this entry
    // is not loaded.
    EXPECT_EQ(otherTexts.size(), 6);
    other->actions()[0]->trigger();
    EXPECT_EQ(played_, std::vector<int>{1});
    other->close();

    // Maximised: the right click asks for the preview window's popup.
    previewWindowMaximized.store(true);
    int popupRequests = 0;
    // The event passed along lives on the stack of menuTexts, so the pointer is good just during
    // the signal and must not be kept.
    QObject::connect(hub_.get(), &OzraIntermidate::maxVideoItemRightClickedSig, &context_,
                     [&](QContextMenuEvent*, int index) {
                         ++popupRequests;
                         EXPECT_EQ(index, 1);
                     });
    // Lets events still queued from the closed menus run before the next right click.
    QCoreApplication::processEvents();
    auto [none, noTexts] = menuTexts(panel.rows()[1]);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(popupRequests, 1);
    // The right click selects the row too, which matters because the popup's list buttons act on
    // the selection.
    EXPECT_EQ(panel.selectedIndex(), 1);
}

// Checks which target the popup's buttons use: the play button takes the item the popup was shown
// for, the list buttons take the panel's selection.
TEST_F(PlaylistWidgetsTest, ItemPopupButtonsReachThePanelAndThePlayer) {
    fill({"/m/a.mp4", "/m/b.mp4", "/m/c.mp4"});
    PlaylistPanel panel;
    panel.reloadItems();
    MaxPlayItemWidget popup;
    popup.showForItem(2);
    EXPECT_EQ(popup.size(), QSize(100, 202));
    EXPECT_EQ(popup.playButton()->text(), QStringLiteral("播放"));
    LocalPlaybackState loaded;
    activeLocalPlayback.store(&loaded);
    playingVideoIndex.store(2);
    // The button text is worked out when the popup is set to an item, so a changed playback state
    // needs another call.
    popup.showForItem(2);
    EXPECT_EQ(popup.playButton()->text(), QStringLiteral("暂停"));
    popup.show();
    popup.playButton()->click();
    EXPECT_EQ(pauses_, 1) << "the loaded entry pauses";
    EXPECT_FALSE(popup.isVisible());
    popup.showForItem(0);
    // Entry 0 is not the loaded one, so the same button now asks to play it. click() also works
    // while the popup is hidden.
    popup.playButton()->click();
    EXPECT_EQ(played_, std::vector<int>{0});
    // The list buttons act on the panel's selection.
    panel.selectItem(1);
    // The popup was last set to item 0 while the selection is 1. Pinning item 0 would leave the
    // order as it was, so the new order b, a, c proves that the selection was used.
    for (QPushButton* button : popup.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("置顶素材")) {
            button->click();
        }
    }
    EXPECT_EQ(order(), names({"b.mp4", "a.mp4", "c.mp4"}));
}

// Drives the slider with mouse events and reads the seek request it leaves in the playback state.
// Ten seconds and a range of 10000 make one slider step equal one millisecond.
TEST_F(PlaylistWidgetsTest, SliderPausesOnPressAndSeeksOnRelease) {
    LocalPlaybackState playback;
    playback.durationSeconds = 10.0;
    activeLocalPlayback.store(&playback);
    LocalVideoSlider slider;
    slider.setOrientation(Qt::Horizontal);
    // With 200 pixels for 10000 steps, one pixel is worth 50 steps.
    slider.resize(200, 20);
    slider.setRange(0, 10000);
    // Sends one left or right button event at x. The buttons held differ by type: none on release,
    // the left one during a drag, the pressed one on a press.
    auto send = [&](QEvent::Type type, double x, Qt::MouseButton button = Qt::LeftButton) {
        // A drag is a move with the button held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove        ? Qt::LeftButton
                                                                         : Qt::MouseButtons(button);
        // Qt reports no causing button for a move, so the one passed in is replaced for that type.
        QMouseEvent event(type, QPointF(x, 10), QPointF(x, 10),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&slider, &event);
    };
    struct Case {
        const char* name;
        bool paused;
        double pressX;
        double dragX;
        int valueAfterDrag;
        std::int64_t targetMs;
        // Counts the hub's pause signal, which also serves to resume: one on press and one on
        // release make 2. An entry that was already paused must stay so, which makes 0.
        int pauseSignals;
    };
    // A drag to x = 100 gives 100 / 200 of 10000, so 5000. Positions 260 and -40 lie outside the
    // slider and are held to 10000 and 0.
    const Case cases[] = {
        {"running: pause on press, resume on release", false, 50, 100, 5000, 5000, 2},
        {"dragged beyond the right end", false, 150, 260, 10000, 10000, 2},
        {"dragged beyond the left end", false, 20, -40, 0, 0, 2},
        {"paused: seek without resuming", true, 20, 40, 2000, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pauses_ = 0;
        playback.paused.store(c.paused);
        // Plays the part of the player taking the previous request; while one is pending a release
        // sets no new target.
        playback.seekRequested.store(false);
        send(QEvent::MouseButtonPress, c.pressX);
        // The press alone already moves the handle to the pointer: x = 50 gives 2500.
        EXPECT_EQ(slider.value(), static_cast<int>(10000 * std::clamp(c.pressX / 200, 0.0, 1.0)));
        send(QEvent::MouseMove, c.dragX, Qt::NoButton);
        EXPECT_EQ(slider.value(), c.valueAfterDrag);
        send(QEvent::MouseButtonRelease, c.dragX);
        EXPECT_TRUE(playback.seekRequested.load());
        EXPECT_EQ(playback.seekTargetMs.load(), c.targetMs);
        EXPECT_EQ(pauses_, c.pauseSignals);
    }
    // A second release before the player took the first request changes
    // nothing.
    playback.paused.store(true);
    // The last case left its request pending at 2000. Position 100 would ask for 5000, so an
    // unchanged 2000 shows that the older request wins.
    send(QEvent::MouseButtonPress, 100);
    send(QEvent::MouseButtonRelease, 100);
    EXPECT_EQ(playback.seekTargetMs.load(), 2000);
    // Without a loaded file, and for the right button, a plain slider.
    playback.seekRequested.store(false);
    pauses_ = 0;
    // First the right button with a file loaded, then the left one without a file; neither may
    // seek or send a pause signal.
    send(QEvent::MouseButtonPress, 150, Qt::RightButton);
    send(QEvent::MouseButtonRelease, 150, Qt::RightButton);
    activeLocalPlayback.store(nullptr);
    send(QEvent::MouseButtonPress, 150);
    send(QEvent::MouseButtonRelease, 150);
    EXPECT_FALSE(playback.seekRequested.load());
    EXPECT_EQ(pauses_, 0);
}

// First checks the language files as text, then builds the German one and shows that the panel
// picks up its texts at construction and again on retranslateTexts().
TEST_F(PlaylistWidgetsTest, PanelTextsComeFromTheTranslationsInEveryLanguage) {
    // Every language file of the playlist has all its texts translated.
    const QString sources = QStringLiteral(OZRA_LOCALMEDIA_TRANSLATIONS);
    const QStringList files = QDir(sources).entryList({QStringLiteral("morvane_*.ts")});
    // Fixes the number of languages, so a lost file or a wrong folder fails here instead of making
    // the loop pass over nothing.
    EXPECT_EQ(files.size(), 25);
    QTemporaryDir built;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile ts(QDir(sources).filePath(file));
        ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
        const QByteArray text = ts.readAll();
        // An unfinished entry carries an attribute in its translation tag and does not match the
        // plain tag, so equal counts mean that each source text has a finished translation.
        EXPECT_EQ(text.count("<translation>"), text.count("<source>"));
        EXPECT_FALSE(text.contains("unfinished"));
    }
    const QString qm = built.filePath(QStringLiteral("morvane_German.qm"));
    // Compiles the file into the temporary folder, which is removed with the test. Loading below
    // needs the result, so a failure ends the test.
    ASSERT_EQ(QProcess::execute(QStringLiteral(OZRA_LRELEASE),
                                {QStringLiteral("-silent"),
                                 QDir(sources).filePath(QStringLiteral("morvane_German.ts")),
                                 QStringLiteral("-qm"), qm}),
              0);
    QTranslator german;
    ASSERT_TRUE(german.load(qm));
    // Installed before the panel is built, because the first two checks look at texts set during
    // construction.
    QCoreApplication::installTranslator(&german);
    PlaylistPanel panel;
    // The list is empty here, so no row label can be found in place of the title.
    EXPECT_EQ(panel.findChild<QLabel*>()->text(), QStringLiteral("Medienliste"));
    EXPECT_EQ(panel.addButton()->toolTip(), QStringLiteral("Medien hinzufügen"));
    QCoreApplication::removeTranslator(&german);
    // With the translator gone the lookup falls back to the source text, which is Chinese.
    panel.retranslateTexts();
    EXPECT_EQ(panel.addButton()->toolTip(), QStringLiteral("添加素材"));
}

// Renders the panel to an image and checks pixels, which catches missing button pictures and row
// colours that are set but not painted.
TEST_F(PlaylistWidgetsTest, PanelDrawsItsPicturesRowsAndTitle) {
    fill({"/m/first clip.mp4", "/m/second clip.mp4", "/m/third.mp4"});
    PlaylistPanel panel;
    panel.resize(180, 320);
    panel.reloadItems();
    playingVideoIndex.store(1);
    panel.highlightPlayingItem();
    panel.selectItem(0);
    panel.show();
    const QImage shot = panel.grab().toImage();
    // Saves the image for viewing when the environment variable names a folder; the checks do not
    // depend on it.
    if (const QByteArray out = qgetenv("OZRA_SCREENSHOT_DIR"); !out.isEmpty()) {
        shot.save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("playlist-panel.png")));
    }
    // Every tool button shows its picture: light strokes on the dark bar.
    for (QPushButton* button : panel.findChildren<QPushButton*>()) {
        // This button is left out of the picture check.
        if (button == panel.hideButton()) {
            continue;
        }
        // The image covers the whole panel, so button positions are translated into panel
        // coordinates first.
        const QPoint origin = button->mapTo(&panel, QPoint(0, 0));
        int light = 0;
        for (int y = 0; y < button->height(); ++y) {
            for (int x = 0; x < button->width(); ++x) {
                // Counts pixels brighter than 120 of 255. A button without its picture shows just
                // the dark bar and stays at or near 0.
                light += qGray(shot.pixel(origin + QPoint(x, y))) > 120 ? 1 : 0;
            }
        }
        EXPECT_GT(light, 5) << button->toolTip().toStdString();
    }
    // The playing row is blue.
    const QPoint playing = panel.rows()[1]->mapTo(&panel, QPoint(100, 30));
    EXPECT_EQ(shot.pixelColor(playing), QColor(0x00, 0x83, 0xFC));
}

}  // namespace
}  // namespace localmedia
