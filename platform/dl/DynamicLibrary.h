#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A shared library loaded by path (dlopen) and its exports (dlsym).
//
// Results follow the bindings' conventions: every call leaves a
// Windows-style code in the thread's last error (platform::lastError()):
// 0 on success, kModNotFound when the library cannot be loaded (the file
// is missing: kFileNotFound), kProcNotFound for a missing export. The
// loader's own text for the last failure of this thread is kept beside it
// (lastLoaderMessage()).
//
// Threads: any thread. A DynamicLibrary unloads in its destructor unless
// release() kept it loaded for the life of the process.
namespace platform {

class DynamicLibrary {
public:
    struct LoadResult {
        std::unique_ptr<DynamicLibrary> library;  // null on failure
        std::uint32_t error = 0;
    };

    // Loads `path` (a path with a slash; no search of library folders),
    // binding symbols now and keeping them local to the library.
    static LoadResult load(const std::string& path);

    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Address of the export `name`, or null (last error kProcNotFound).
    void* symbol(const char* name) const;
    template <typename Fn>
    Fn function(const char* name) const {
        return reinterpret_cast<Fn>(symbol(name));
    }

    const std::string& path() const { return path_; }
    // Keeps the library loaded after this object is gone (the bindings never
    // unload what they bound).
    void release() { keepLoaded_ = true; }

    // The loader's message for this thread's last failed load or lookup.
    static std::string lastLoaderMessage();

private:
    DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_ = nullptr;
    std::string path_;
    bool keepLoaded_ = false;
};

}  // namespace platform
