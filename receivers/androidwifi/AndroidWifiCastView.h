#pragma once

#include <QObject>
#include <QPointer>

namespace media {
class CastViewSink;
}

// The cast view that new Android Wi-Fi sessions report to. The preview
// window sets it when it builds its view and clears it when the view goes;
// each session copies it into its decoder at start.
//
// Threads: set from the GUI thread, read from connection threads; guarded by
// a private mutex. The context is held weakly, so a destroyed view reads as
// none.
namespace receivers {

struct AndroidWifiCastViewTarget {
    QPointer<QObject> context;
    media::CastViewSink* view = nullptr;
};

// `context` is the view as a QObject (the target of queued calls); null
// clears the target.
void setAndroidWifiCastView(QObject* context, media::CastViewSink* view);
AndroidWifiCastViewTarget androidWifiCastView();

}  // namespace receivers
