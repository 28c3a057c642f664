#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

class OzraIntermidate;

namespace media {
class MediaNotifier;
class OzraScreenCastWidget;
}  // namespace media

// What an in-process test of the local player needs around it, as the
// program has it: the application object (offscreen), the event hub, the
// media notifier, the six static frame buffers, a cast view that takes the
// published frames, SDL's audio subsystem on its disk driver, and a copy of
// every log line.
//
// Threads: construct, use and destroy on the test's main thread.
namespace localmedia::testing {

// The application object for the whole test program (made once).
void ensureApplication();

// Processes events until `condition` holds or `boundMs` passed; returns the
// condition's last value.
bool waitFor(const std::function<bool()>& condition, int boundMs);

class PlaybackHarness {
public:
    // `speakerFile`: where SDL's disk driver writes the played sound (empty:
    // the dummy driver).
    explicit PlaybackHarness(const std::string& speakerFile = {});
    ~PlaybackHarness();
    PlaybackHarness(const PlaybackHarness&) = delete;
    PlaybackHarness& operator=(const PlaybackHarness&) = delete;

    OzraIntermidate* hub() const { return hub_; }
    media::OzraScreenCastWidget* castView() const { return castView_; }

    // Log lines seen since construction (or the last clearLog).
    std::vector<QString> logLines() const;
    bool logContains(const QString& text) const;
    void clearLog();

private:
    OzraIntermidate* hub_ = nullptr;
    std::unique_ptr<media::MediaNotifier> notifier_;
    media::OzraScreenCastWidget* castView_ = nullptr;
};

}  // namespace localmedia::testing
