#pragma once

#include <QObject>
#include <QPointer>

namespace media {
class CastViewSink;
}

// The process-wide cast view (the preview window's OzraScreenCastWidget)
// that every source's session reports to. The preview window sets it when it
// builds its view and clears it when the view goes; each session copies it
// into its decoder when it starts.
//
// Threads: set from the GUI thread, read from receiver threads; guarded by a
// private mutex. The context is held weakly, so a destroyed view reads as
// none.
namespace receivers {

struct CastViewTarget {
    QPointer<QObject> context;
    media::CastViewSink* view = nullptr;
};

// `context` is the view as a QObject (the target of queued calls); null
// clears the target.
void setCastViewInstance(QObject* context, media::CastViewSink* view);
CastViewTarget castViewInstance();

}  // namespace receivers
