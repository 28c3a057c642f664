// Thread-sanitizer suppressions built into the video road's test programs
// (the sanitizer asks for them by this name; other builds ignore it).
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
