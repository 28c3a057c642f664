// FFmpeg bound on first use: one entry per function the program calls, a
// pointer per entry, one resolver (see LazyLibraries.h).
//
// Each entry is hidden, so the program's own calls bind to it at link time
// and no library loaded later binds to it. An entry jumps through its
// pointer; while the pointer is empty it passes the pointer's address in
// %r11 (a register no call passes arguments in) to ozra_lazy_bind, which
// saves every argument register (general and vector, %rax for variadic
// calls), lets ozra_lazy_resolve load and bind the libraries, restores the
// registers and jumps to the function, so the caller's call and return are
// untouched.
#include "platform/lazylib/LazyLibraries.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

#if !defined(__x86_64__) || !defined(__ELF__)
#error "the first-use entries are written for x86-64 ELF; build with OZRA_LAZY_LIBRARIES=OFF"
#endif

namespace {

enum LibraryKey : int {
    avutil,
    swresample,
    swscale,
    avcodec,
    avformat,
    sdl2,
    qt6multimedia,
    pipewire,
    kLibraryCount
};

// Sonames from the build (the libraries the headers belong to). A library
// loads the ones it needs itself.
const char* const kSonames[kLibraryCount] = {
    OZRA_LAZY_SONAME_avutil,        OZRA_LAZY_SONAME_swresample, OZRA_LAZY_SONAME_swscale,
    OZRA_LAZY_SONAME_avcodec,       OZRA_LAZY_SONAME_avformat,   OZRA_LAZY_SONAME_sdl2,
    OZRA_LAZY_SONAME_qt6multimedia, OZRA_LAZY_SONAME_pipewire};

}  // namespace

extern "C" {
#define OZRA_LAZY_FUNCTION(library, name) \
    __attribute__((visibility("hidden"))) void* ozra_lazy_slot_##name = nullptr;
#include "platform/lazylib/AudioFunctions.inc"
#include "platform/lazylib/FfmpegFunctions.inc"
#undef OZRA_LAZY_FUNCTION
}

namespace {

struct Function {
    LibraryKey library;
    const char* name;
    void** slot;
};

const Function kFunctions[] = {
#define OZRA_LAZY_FUNCTION(library, name) {library, #name, &ozra_lazy_slot_##name},
#include "platform/lazylib/AudioFunctions.inc"
#include "platform/lazylib/FfmpegFunctions.inc"
#undef OZRA_LAZY_FUNCTION
};

std::once_flag bindOnce[kLibraryCount];
std::atomic<bool> bound[kLibraryCount];

[[noreturn]] void failBinding(const char* what, const char* name) {
    const char* error = dlerror();
    std::fprintf(stderr, "[platform/lazylib] %s %s failed: %s\n", what, name,
                 error != nullptr ? error : "unknown error");
    std::fflush(stderr);
    std::abort();
}

// Loads one library and fills the pointers of its functions. The handle
// stays open for the life of the process.
void bindLibrary(LibraryKey library) {
    void* handle = dlopen(kSonames[library], RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        failBinding("loading", kSonames[library]);
    }
    for (const Function& function : kFunctions) {
        if (function.library != library) {
            continue;
        }
        void* address = dlsym(handle, function.name);
        if (address == nullptr) {
            failBinding("finding", function.name);
        }
        __atomic_store_n(function.slot, address, __ATOMIC_RELEASE);
    }
    bound[library].store(true, std::memory_order_release);
}

void bind(LibraryKey library) {
    std::call_once(bindOnce[library], bindLibrary, library);
}

}  // namespace

extern "C" __attribute__((visibility("hidden"))) void* ozra_lazy_resolve(void** slot) {
    for (const Function& function : kFunctions) {
        if (function.slot == slot) {
            bind(function.library);
            break;
        }
    }
    return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
}

// The shared slow path. On entry %r11 holds the slot's address and the
// stack is as the caller left it for the function (its return address on
// top).
asm(R"(
    .text
    .p2align 4
    .globl ozra_lazy_bind
    .hidden ozra_lazy_bind
    .type ozra_lazy_bind, @function
ozra_lazy_bind:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    pushq %r10
    andq $-16, %rsp
    subq $128, %rsp
    movdqa %xmm0, 0(%rsp)
    movdqa %xmm1, 16(%rsp)
    movdqa %xmm2, 32(%rsp)
    movdqa %xmm3, 48(%rsp)
    movdqa %xmm4, 64(%rsp)
    movdqa %xmm5, 80(%rsp)
    movdqa %xmm6, 96(%rsp)
    movdqa %xmm7, 112(%rsp)
    movq %r11, %rdi
    call ozra_lazy_resolve
    movq %rax, %r11
    movdqa 0(%rsp), %xmm0
    movdqa 16(%rsp), %xmm1
    movdqa 32(%rsp), %xmm2
    movdqa 48(%rsp), %xmm3
    movdqa 64(%rsp), %xmm4
    movdqa 80(%rsp), %xmm5
    movdqa 96(%rsp), %xmm6
    movdqa 112(%rsp), %xmm7
    leaq -64(%rbp), %rsp
    popq %r10
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    .cfi_def_cfa %rsp, 8
    jmpq *%r11
    .cfi_endproc
    .size ozra_lazy_bind, .-ozra_lazy_bind
)");

// One entry per function.
#define OZRA_LAZY_FUNCTION(library, name)        \
    asm("    .text\n"                            \
        "    .p2align 4\n"                       \
        "    .globl " #name                      \
        "\n"                                     \
        "    .hidden " #name                     \
        "\n"                                     \
        "    .type " #name ", @function\n" #name \
        ":\n"                                    \
        "    movq ozra_lazy_slot_" #name         \
        "(%rip), %r11\n"                         \
        "    testq %r11, %r11\n"                 \
        "    je 1f\n"                            \
        "    jmpq *%r11\n"                       \
        "1:  leaq ozra_lazy_slot_" #name         \
        "(%rip), %r11\n"                         \
        "    jmp ozra_lazy_bind\n"               \
        "    .size " #name ", .-" #name "\n");
#include "platform/lazylib/AudioFunctions.inc"
#include "platform/lazylib/FfmpegFunctions.inc"
#undef OZRA_LAZY_FUNCTION

namespace platform::lazylib {

void bindFfmpeg() {
    for (LibraryKey library : {avutil, swresample, swscale, avcodec, avformat}) {
        bind(library);
    }
}

bool ffmpegBound() {
    for (LibraryKey library : {avutil, swresample, swscale, avcodec, avformat}) {
        if (!bound[library].load(std::memory_order_acquire)) {
            return false;
        }
    }
    return true;
}

}  // namespace platform::lazylib
