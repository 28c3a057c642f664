#pragma once

// The AirPlay service registration client. It hands the "_raop._tcp" and
// "_airplay._tcp" services to the responder host as text lines over its
// command pipe, one line per connection, never reading a reply; the responder
// builds the instance names itself. Destroying the last registration object
// writes "QUIT", which ends the responder host.
//
// Threads: the front end's worker creates, registers, unregisters and
// destroys; the server's request thread reads name, hardware address,
// features and the stored TXT (GET "/info"). A process-wide registry mutex
// guards the pipe entries and stored TXT; pipe writes happen outside it.

#include <chrono>
#include <cstdint>
#include <string>

namespace airplay {

struct dnssd_s;
using dnssd_t = dnssd_s;

constexpr int kDnssdErrorNone = 0;
constexpr int kDnssdErrorOutOfMemory = 2;
constexpr int kDnssdErrorBadFeatures = 5;
// The registration result when the line could not be written.
constexpr int kDnssdServiceUnknown = -65537;

constexpr char kDnssdPipeName[] = "morvanednsresponder";
constexpr std::chrono::milliseconds kRegisterPipeTimeout{2500};
constexpr std::chrono::milliseconds kUnregisterPipeTimeout{1200};
constexpr std::chrono::milliseconds kQuitPipeTimeout{1500};

// Creates the registration object; nullptr with *error 2 (out of memory) or
// 5 (a features text could not be read).
dnssd_t* dnssd_init(const char* name, int nameLength, const char* hardwareAddress,
                    int addressLength, int* error);
// Removes its pipe entry; writes "QUIT" when it was the last object, else
// "UNREGISTER_ALL" (neither waits for a responder that is not there). Null:
// nothing.
void dnssd_destroy(dnssd_t* dnssd);

// 0, or -65537 when the line could not be written within 2500 ms.
int dnssd_register_raop(dnssd_t* dnssd, unsigned short port);
int dnssd_register_airplay(dnssd_t* dnssd, unsigned short port);
// Each writes "UNREGISTER_ALL" (1200 ms).
void dnssd_unregister_raop(dnssd_t* dnssd);
void dnssd_unregister_airplay(dnssd_t* dnssd);

// bit 0..63, value 0 or 1; anything else is ignored.
void dnssd_set_feature_bit(dnssd_t* dnssd, int bit, int value);
uint64_t dnssd_feature_bits(dnssd_t* dnssd);
// Keeps the pointer (64 hexadecimal digits, owned by the server).
void dnssd_set_public_key(dnssd_t* dnssd, const char* text);

// The stored "_airplay._tcp" TXT text; "" and 0 without object or TXT. The
// text stays valid and unchanged until dnssd_destroy, also across later
// registrations.
const char* dnssd_airplay_txt(dnssd_t* dnssd, int* length);
const char* dnssd_server_name(dnssd_t* dnssd, int* length);
const char* dnssd_hw_address(dnssd_t* dnssd, int* length);

// Writes one line (a line feed is added unless present) to the named pipe,
// retrying to connect until `timeout` has passed; true only when every byte
// was written. No reply is read.
bool dnssd_pipe_send(const std::string& pipeName, const std::string& line,
                     std::chrono::milliseconds timeout);
// "UNREGISTER_ALL" (1200 ms) and "QUIT" (1500 ms). Both wait only while a
// responder serves the pipe but is busy; where none serves it (none ever
// started, or it has already quit) they give up at once.
bool dnssd_pipe_send_unregister_all(const std::string& pipeName);
bool dnssd_pipe_send_quit(const std::string& pipeName);

// The two TXT texts and lines, exposed for the GET "/info" reply and tests.
std::string dnssd_raop_txt(dnssd_t* dnssd);
std::string dnssd_airplay_txt_text(dnssd_t* dnssd);

}  // namespace airplay
