#pragma once

#include "media/frames/OutputGeometry.h"

// What a decoder delivers to the cast view. The view implements it; a decoder
// reaches it only through queued calls whose context object is the view, so a
// view that has been destroyed is never reached, and a call whose session
// has ended (alive flag cleared) does nothing.
//
// Threads: every method is called on the view's (GUI) thread.
namespace media {

class CastViewSink {
public:
    virtual ~CastViewSink() = default;

    // Stores the source geometry; with notifyWindow marks the view ready for
    // frames and asks for a window size for the source size.
    virtual void applyDecoderGeometry(const SourceGeometry& geometry, bool horizontal,
                                      bool notifyWindow) = 0;
    // A frame was published in the frame exchange; take it over.
    virtual void takePublishedFrame() = 0;
    // Ask the preview window for a size that fits a w x h frame.
    virtual void requestWindowSize(int width, int height) = 0;
};

}  // namespace media
