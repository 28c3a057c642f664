#pragma once

#include <functional>

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "localmedia/probe/LocalMediaBatch.h"

class OzraIntermidate;
class QWidget;

// The main window's side of local media: files enter the playlist from the
// file dialog (replacing the playlist and playing at once), from this
// program's own command line, and from a later launch that hands its
// command line over (both appended). Every batch of paths is probed on Qt's
// global thread pool (loadLocalMediaBatch); one batch at a time, and a batch
// requested while another is probed is dropped, not queued. A refused batch
// ends in one notice and leaves the playlist unchanged.
//
// Start-up with file arguments: the main window stays hidden while the
// files are probed and, once the 800 ms start-up step has come and the
// probe is done, the preview window plays them (it shows itself with the
// first picture). Whenever that cannot happen (a refused batch, no
// signed-in account, a file that cannot start or fails before its first
// picture) the main window is shown, so no start leaves the user without a
// window.
//
// Threads: GUI thread only; the probe runs on a pool thread and touches
// nothing here.
namespace shell {

class LocalMediaOpener : public QObject {
    Q_OBJECT

public:
    using Prober = std::function<localmedia::LocalMediaBatchResult(const QStringList&, bool, bool)>;
    // (parent, title, start folder, filter) -> chosen paths.
    using FileChooser =
        std::function<QStringList(QWidget*, const QString&, const QString&, const QString&)>;

    // What the opener needs of the main window.
    struct Window {
        QWidget* dialogParent = nullptr;
        // Queues a notice (MainWindow::onPopupNotification).
        std::function<void(int code)> notify;
        // Enables or disables the choose-from-computer control.
        std::function<void(bool enabled)> setOpenControlEnabled;
        // The cast-state reset before the start-up playback.
        std::function<void()> resetCastState;
        // Shows the main window (nothing when it is shown already).
        std::function<void()> showMainWindow;
        // The main window or the preview window is visible.
        std::function<bool()> anyWindowVisible;
    };

    LocalMediaOpener(Window window, OzraIntermidate* hub, QObject* parent = nullptr);
    ~LocalMediaOpener() override;
    LocalMediaOpener(const LocalMediaOpener&) = delete;
    LocalMediaOpener& operator=(const LocalMediaOpener&) = delete;
    LocalMediaOpener(LocalMediaOpener&&) = delete;
    LocalMediaOpener& operator=(LocalMediaOpener&&) = delete;

    void setProber(Prober prober) { prober_ = std::move(prober); }
    void setFileChooser(FileChooser chooser) { chooseFiles_ = std::move(chooser); }

    bool localMediaBatchRunning() const { return watcher_ != nullptr; }

    // The program's own command line: probed now, played by the start-up
    // step (playStartupFiles) or, when the probe takes longer, right after
    // it.
    void openStartupFiles(const QStringList& paths);
    // The 800 ms start-up step.
    bool playStartupFiles();

public slots:
    // The choose-from-computer control: file dialog, then a replacing batch.
    void onOpenLocalFile();
    // Paths a later launch handed over: an appending batch.
    void openMultipleFiles(const QStringList& paths);

signals:
    // A batch's result was applied or refused (tests wait for it).
    void batchFinished();

private:
    enum class Startup {
        None,      // no start-up files (or their hand-off is over)
        Probing,   // the start-up batch runs or the 800 ms step has not come
        Watching,  // playing: waiting for the preview window to show itself
    };

    bool startLocalMediaBatch(const QStringList& paths, bool replace);
    void onLocalMediaBatchLoaded(bool replace);
    void startStartupPlayback();
    // The start-up hand-off could not bring up the preview window.
    void giveUpStartup(const char* reason);

    Window window_;
    QPointer<OzraIntermidate> hub_;
    Prober prober_;
    FileChooser chooseFiles_;
    QFutureWatcher<localmedia::LocalMediaBatchResult>* watcher_ = nullptr;  // child
    Startup startup_ = Startup::None;
    bool startupStepDone_ = false;
};

}  // namespace shell
