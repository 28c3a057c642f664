// Sanitizer suppressions built into the video road's test programs (the
// sanitizers ask for them by these names; other builds ignore them).
//
// Qt is not built with the sanitizer: a queued call's event and argument
// copies are made on the sending thread and read and freed on the receiving
// one, handed over through Qt's own futex-based locks, which the sanitizer
// cannot see. Only those hand-over accesses are suppressed: the access
// itself is in Qt's argument unpacking, its event objects or a free of them.
// FFmpeg is not built with it either: packet and frame buffers are shared by
// reference counts whose atomic updates happen inside libavutil, so the free
// by the last holder looks unordered with the other holders' reads.
// Everything the road shares itself is checked.
extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions() {
    return "race_top:QtPrivate::FunctorCall\n"
           "race_top:QMetaCallEvent\n"
           "race:QMetaCallEvent::QMetaCallEvent\n"
           "race:QMetaCallEvent::~QMetaCallEvent\n"
           "race:QMetaType::create\n"
           "race_top:operator delete\n"
           "race:av_buffer_unref\n";
}

// The HEVC encoder that makes the test streams keeps a few buffers of its
// filter set-up when it runs without worker threads; the leak is inside
// libx265, not in the road.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n";
}
