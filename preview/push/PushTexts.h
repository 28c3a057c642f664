#pragma once

#include <QString>

// The texts of a live push: the user-facing message for a publisher's
// failure detail, the start-failure text, the menu entry per state and the
// state names of the log. Messages are translated in "TeskarTextDef" at the
// moment they are asked for. GUI thread (they translate).
namespace preview {

// LocalMediaRtmpPublisher::State as the window keeps it.
enum PublisherState : int {
    kPublisherIdle = 0,
    kPublisherConnecting = 1,
    kPublisherPublishing = 2,
    kPublisherReconnecting = 3,
    kPublisherStopping = 4,
    kPublisherFailed = 5,
};

// "Idle" .. "Failed", "Unknown" for any other value.
QString publisherStateName(int state);

// A publisher's detail text made fit for the log: `streamKey` (when not
// empty) and every address's query are masked (livestream::maskLogLine).
QString maskedPushDetail(const QString& detail, const QString& streamKey);

// The translated message for a publisher's English failure detail: the
// first keyword found in the lower-cased detail chooses it. Logs the
// detail (masked of `streamKey` and of address queries) when it is not
// empty.
QString pushFailureText(const QString& detail, const QString& streamKey = {});

// The translated `source` text; the detail, when not empty, goes only to
// the log.
QString pushStartFailureText(const char* source, const QString& detail);

// The push entry of the title-bar and right-click menus for a state.
QString pushActionText(int state);

}  // namespace preview
