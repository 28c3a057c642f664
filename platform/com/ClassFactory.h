#pragma once

#include <cstddef>

#include "platform/com/Unknown.h"

// The class factory of an in-process server, driven by a table of the
// classes it serves (one entry per class id), and the helpers behind a
// server library's "get class object" and "can unload now" exports.
//
// Threads: factories are created per request and may be used from any
// thread.
namespace platform::com {

struct FactoryTemplate {
    const char* name = nullptr;
    Guid clsid;
    // Creates the object with one reference held by the caller; sets `*hr`
    // (and may return null) on failure. `outer` is always null: the servers
    // here do not support aggregation.
    IUnknown* (*create)(IUnknown* outer, HResult* hr) = nullptr;
};

// The body of a server's DllGetClassObject over `templates`.
// kClassNotAvailable for an unknown class id.
HResult getClassObjectFromTemplates(const FactoryTemplate* templates, std::size_t count,
                                    const Guid& clsid, const Guid& iid, void** out);

// The body of a server's DllCanUnloadNow: kOk when no object and no server
// lock is alive, kFalse otherwise.
HResult canUnloadServerNow();

}  // namespace platform::com
