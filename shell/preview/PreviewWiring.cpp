/*
 * Links the main window to the preview code: it hands over the microphone callbacks, starts the
 * frame-rate thread and resets the preview's values after a cast.
 */
#include "shell/preview/PreviewWiring.h"

#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "preview/PreviewEnvironment.h"
#include "preview/fps/OzraFpsWorker.h"
#include "shell/audiodevices/AudioDeviceSettings.h"

namespace shell {

void installPreviewEnvironment(AudioDeviceSettings& audio) {
    preview::PreviewEnvironment environment;
    // The callbacks keep a reference to `audio` and ask it on each call, so the answers follow its
    // current state.
    environment.microphoneNames = [&audio] { return audio.microphoneNames(); };
    environment.microphoneEndpointIds = [&audio] { return audio.microphoneIds(); };
    environment.loopbackCapture = [&audio] { return audio.loopbackCapture(); };
    preview::setPreviewEnvironment(std::move(environment));
}

void startPreviewFrameRateThread(const std::atomic<bool>& quitting, QObject* owner) {
    startFrameRateThread(quitting, owner);
}

void resetPreviewCastState() {
    localmedia::previewWindowMaximized.store(false);
    localmedia::playlistPanelShown() = true;
}

}  // namespace shell
