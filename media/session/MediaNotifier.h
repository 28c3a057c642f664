#pragma once

#include <QObject>

// Notifications that the video road sends upward. The media pipeline sits
// below the application shell, so it does not reach the shell's event hub
// itself: the shell creates one MediaNotifier, installs it and forwards its
// signals to the hub (signal-to-signal connections). While none is installed
// the road behaves as if the hub did not exist.
//
// Threads: signals are emitted from render threads and the GUI thread;
// receivers on the GUI thread get them queued. install() is called on the GUI
// thread; instance() may be called from any thread.
namespace media {

class MediaNotifier : public QObject {
    Q_OBJECT

public:
    explicit MediaNotifier(QObject* parent = nullptr);
    ~MediaNotifier() override;

    // Makes `notifier` the process-wide instance (nullptr removes it). The
    // caller keeps ownership and must uninstall before deleting it.
    static void install(MediaNotifier* notifier);
    static MediaNotifier* instance();

signals:
    // A frame was published in the frame exchange and the view had taken the
    // previous one.
    void renderAppleVideoSig(int tmpWidth, int tmpHeight);
    // The geometry changed; the preview window refreshes its 16:9 label.
    void update169LabelSig();
    // The first frame of a session asks for the default resolution tier.
    void onDefaultUltrRes();
    // The AirPlay render loop ended.
    void stopCastSig();
    // The preview window should take this size (see the cast view).
    void changeWindowSizeSig(int width, int height, bool isRotate);
};

}  // namespace media
