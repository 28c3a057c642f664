#pragma once

// The contract of the responder library and its host: what crosses from the
// desktop program and the host program to the library. Nothing links
// against the library; it is loaded by name at run time.

#include <cwchar>

extern "C" {

// Both exports have the shape of a wide-character entry point: window and
// instance handles (unused, may be null), the library command line
// ("/pipe=<name> /log=<level>", null counts as empty) and a show flag
// (unused).
//
// StartResponderW runs the responder and its pipe server until a client
// sends "QUIT" and returns after teardown; it returns at once when another
// responder holds the pipe name. StopResponderW writes "QUIT" to the pipe and
// returns at once.
using ResponderEntryFn = void (*)(void* window, void* instance, const wchar_t* commandLine,
                                  int show);

void StartResponderW(void* window, void* instance, const wchar_t* commandLine, int show);
void StopResponderW(void* window, void* instance, const wchar_t* commandLine, int show);
}

namespace mdns {

inline constexpr char kResponderLibraryFile[] = "libMorvaneDnsResponder.so";
inline constexpr char kResponderHostFile[] = "morvane_mdns";
inline constexpr char kDefaultPipeName[] = "morvanednsresponder";
// The instance lock name is this prefix + the pipe name.
inline constexpr char kInstanceLockPrefix[] = "Morvane.MdnsResponder.";

}  // namespace mdns
