#include "airplay/frontend/DnssdRegistration.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/pipe/PipeClient.h"

namespace airplay {

struct dnssd_s {
    uint32_t featuresLow = 0;
    uint32_t featuresHigh = 0;
    std::string name;
    std::vector<uint8_t> hardwareAddress;
    const char* publicKey = nullptr;  // owned by the server
};

namespace {

constexpr char kFeaturesLowText[] = "0x5A7FFEE6";
constexpr char kFeaturesHighText[] = "0x0";
constexpr int kHevcFeatureBit = 42;
constexpr auto kPipeWaitStep = std::chrono::milliseconds(150);
constexpr auto kPipeRetrySleep = std::chrono::milliseconds(60);

struct PipeEntry {
    std::string pipeName = kDnssdPipeName;
    // Every distinct "_airplay._tcp" TXT text written, the current one last.
    // A text handed out by dnssd_airplay_txt() stays valid and unchanged
    // until the object is destroyed, also when a later registration stores
    // another one while the server thread is still reading it. The text only
    // changes with the features, key or address, so the list stays tiny.
    std::vector<std::unique_ptr<const std::string>> airplayTxts;
};

// Process-wide: registration object -> its pipe entry.
class PipeRegistry {
public:
    void add(const dnssd_t* object) {
        std::lock_guard lock(mutex_);
        entries_[object] = PipeEntry{};
        ++live_;
    }
    // Removes the entry; the pipe name and whether it was the last object.
    bool remove(const dnssd_t* object, std::string& pipeName, bool& last) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(object);
        if (it == entries_.end()) {
            return false;
        }
        pipeName = it->second.pipeName;
        entries_.erase(it);
        last = --live_ == 0;
        return true;
    }
    std::string pipeName(const dnssd_t* object) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(object);
        return it == entries_.end() ? std::string(kDnssdPipeName) : it->second.pipeName;
    }
    void storeAirplayTxt(const dnssd_t* object, const std::string& txt) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(object);
        if (it == entries_.end()) {
            return;
        }
        auto& texts = it->second.airplayTxts;
        for (auto k = texts.begin(); k != texts.end(); ++k) {
            if (**k == txt) {
                // Known text: make it the current one again.
                std::unique_ptr<const std::string> known = std::move(*k);
                texts.erase(k);
                texts.push_back(std::move(known));
                return;
            }
        }
        texts.push_back(std::make_unique<const std::string>(txt));
    }
    // The current stored TXT (stable until the object is destroyed), or null.
    const std::string* airplayTxt(const dnssd_t* object) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(object);
        if (it == entries_.end() || it->second.airplayTxts.empty()) {
            return nullptr;
        }
        return it->second.airplayTxts.back().get();
    }

private:
    std::mutex mutex_;
    // Guarded by mutex_:
    std::map<const dnssd_t*, PipeEntry> entries_;
    int live_ = 0;
};

PipeRegistry& registry() {
    static PipeRegistry instance;
    return instance;
}

bool readHex32(const char* text, uint32_t& value) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 16);
    if (end == text || *end != '\0') {
        return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

std::string featuresText(const dnssd_t* d) {
    const bool hevc = (d->featuresHigh >> (kHevcFeatureBit - 32)) & 1u;
    return hevc ? "0x527FFFF6,0x40E" : "0x527FFFF6,0x0E";
}

std::string deviceIdText(const std::vector<uint8_t>& address) {
    std::string out;
    char part[4];
    if (address.size() > 6) {
        for (std::size_t i = 0; i < 6; ++i) {
            std::snprintf(part, sizeof(part), i == 0 ? "%02X" : ":%02X", address[i]);
            out += part;
        }
        return out;
    }
    for (std::size_t i = 0; i < address.size(); ++i) {
        std::snprintf(part, sizeof(part), i == 0 ? "%02x" : ":%02x", address[i]);
        out += part;
    }
    return out;
}

}  // namespace

dnssd_t* dnssd_init(const char* name, int nameLength, const char* hardwareAddress,
                    int addressLength, int* error) {
    int dummy = 0;
    int& err = error != nullptr ? *error : dummy;
    err = kDnssdErrorNone;
    auto* d = new (std::nothrow) dnssd_t();
    if (d == nullptr) {
        err = kDnssdErrorOutOfMemory;
        return nullptr;
    }
    if (!readHex32(kFeaturesLowText, d->featuresLow) ||
        !readHex32(kFeaturesHighText, d->featuresHigh)) {
        delete d;
        err = kDnssdErrorBadFeatures;
        return nullptr;
    }
    try {
        if (name != nullptr && nameLength > 0) {
            d->name.assign(name, static_cast<std::size_t>(nameLength));
        }
        if (hardwareAddress != nullptr && addressLength > 0) {
            d->hardwareAddress.assign(hardwareAddress, hardwareAddress + addressLength);
        }
        registry().add(d);
    } catch (const std::bad_alloc&) {
        delete d;
        err = kDnssdErrorOutOfMemory;
        return nullptr;
    }
    return d;
}

void dnssd_destroy(dnssd_t* dnssd) {
    if (dnssd == nullptr) {
        return;
    }
    std::string pipeName;
    bool last = false;
    if (registry().remove(dnssd, pipeName, last)) {
        if (last) {
            dnssd_pipe_send_quit(pipeName);
        } else {
            dnssd_pipe_send_unregister_all(pipeName);
        }
    }
    delete dnssd;
}

std::string dnssd_raop_txt(dnssd_t* d) {
    const char* pk = d->publicKey != nullptr ? d->publicKey : "";
    return std::string("cn=0,1,3;da=true;et=0,3,5;ft=") + featuresText(d) +
           ";md=0,1,2;am=AppleTV3,2;pk=" + pk + ";sf=0x4;tp=UDP;vn=65537;vs=220.68;vv=2;pw=false";
}

std::string dnssd_airplay_txt_text(dnssd_t* d) {
    const char* pk = d->publicKey != nullptr ? d->publicKey : "";
    return "deviceid=" + deviceIdText(d->hardwareAddress) + ";features=" + featuresText(d) +
           ";flags=0x4;model=AppleTV3,2;pk=" + pk +
           ";pi=2e388006-13ba-4041-9a67-25dd4a43d536;srcvers=220.68;vv=2";
}

int dnssd_register_raop(dnssd_t* dnssd, unsigned short port) {
    if (dnssd == nullptr) {
        return kDnssdServiceUnknown;
    }
    const std::string line =
        "REGISTER _raop._tcp " + std::to_string(port) + " " + dnssd_raop_txt(dnssd);
    return dnssd_pipe_send(registry().pipeName(dnssd), line, kRegisterPipeTimeout)
               ? 0
               : kDnssdServiceUnknown;
}

int dnssd_register_airplay(dnssd_t* dnssd, unsigned short port) {
    if (dnssd == nullptr) {
        return kDnssdServiceUnknown;
    }
    const std::string txt = dnssd_airplay_txt_text(dnssd);
    registry().storeAirplayTxt(dnssd, txt);
    const std::string line = "REGISTER _airplay._tcp " + std::to_string(port) + " " + txt;
    return dnssd_pipe_send(registry().pipeName(dnssd), line, kRegisterPipeTimeout)
               ? 0
               : kDnssdServiceUnknown;
}

void dnssd_unregister_raop(dnssd_t* dnssd) {
    dnssd_pipe_send_unregister_all(dnssd != nullptr ? registry().pipeName(dnssd) : kDnssdPipeName);
}

void dnssd_unregister_airplay(dnssd_t* dnssd) {
    dnssd_pipe_send_unregister_all(dnssd != nullptr ? registry().pipeName(dnssd) : kDnssdPipeName);
}

void dnssd_set_feature_bit(dnssd_t* dnssd, int bit, int value) {
    if (dnssd == nullptr || bit < 0 || bit > 63 || (value != 0 && value != 1)) {
        return;
    }
    uint32_t& word = bit < 32 ? dnssd->featuresLow : dnssd->featuresHigh;
    const uint32_t mask = 1u << (bit % 32);
    word = value != 0 ? (word | mask) : (word & ~mask);
}

uint64_t dnssd_feature_bits(dnssd_t* dnssd) {
    if (dnssd == nullptr) {
        return 0;
    }
    return (static_cast<uint64_t>(dnssd->featuresHigh) << 32) | dnssd->featuresLow;
}

void dnssd_set_public_key(dnssd_t* dnssd, const char* text) {
    if (dnssd != nullptr) {
        dnssd->publicKey = text;
    }
}

const char* dnssd_airplay_txt(dnssd_t* dnssd, int* length) {
    const std::string* txt = dnssd != nullptr ? registry().airplayTxt(dnssd) : nullptr;
    if (txt == nullptr || txt->empty()) {
        if (length != nullptr) {
            *length = 0;
        }
        return "";
    }
    // The text lives in the registry entry until the object is destroyed
    // (after the server has stopped).
    if (length != nullptr) {
        *length = static_cast<int>(txt->size());
    }
    return txt->c_str();
}

const char* dnssd_server_name(dnssd_t* dnssd, int* length) {
    if (dnssd == nullptr) {
        if (length != nullptr) {
            *length = 0;
        }
        return "";
    }
    if (length != nullptr) {
        *length = static_cast<int>(dnssd->name.size());
    }
    return dnssd->name.c_str();
}

const char* dnssd_hw_address(dnssd_t* dnssd, int* length) {
    if (dnssd == nullptr) {
        if (length != nullptr) {
            *length = 0;
        }
        return "";
    }
    if (length != nullptr) {
        *length = static_cast<int>(dnssd->hardwareAddress.size());
    }
    return reinterpret_cast<const char*>(dnssd->hardwareAddress.data());
}

namespace {

// Whether a line waits for a responder that does not serve the pipe at all
// (no host, or one that has already ended). A withdrawal has nothing to
// withdraw from such a host: its services went with it.
enum class MissingServer { Wait, GiveUp };

bool sendLine(const std::string& pipeName, const std::string& line,
              std::chrono::milliseconds timeout, MissingServer missing) {
    const auto start = std::chrono::steady_clock::now();
    std::string bytes = line;
    if (bytes.empty() || bytes.back() != '\n') {
        bytes.push_back('\n');
    }
    for (;;) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed >= timeout) {
            return false;
        }
        platform::PipeClientError error = platform::PipeClientError::None;
        platform::PipeConnection connection = platform::PipeClient::connect(pipeName, &error);
        if (!connection.isOpen()) {
            if (error == platform::PipeClientError::NotFound && missing == MissingServer::GiveUp) {
                return false;
            }
            if (error == platform::PipeClientError::Busy) {
                // The server's queue is full: give it a moment, as a client
                // waits for a free pipe instance.
                std::this_thread::sleep_for(kPipeWaitStep);
            }
            std::this_thread::sleep_for(kPipeRetrySleep);
            continue;
        }
        return connection.writeAll(bytes);
    }
}

}  // namespace

bool dnssd_pipe_send(const std::string& pipeName, const std::string& line,
                     std::chrono::milliseconds timeout) {
    return sendLine(pipeName, line, timeout, MissingServer::Wait);
}

// The withdrawals wait for a busy responder, not for a missing one: at the
// program's end the responder host has usually been told to quit already,
// and waiting out both time-outs for it would hold the receiver's stop (and
// so the quit) for seconds.
bool dnssd_pipe_send_unregister_all(const std::string& pipeName) {
    return sendLine(pipeName, "UNREGISTER_ALL", kUnregisterPipeTimeout, MissingServer::GiveUp);
}

bool dnssd_pipe_send_quit(const std::string& pipeName) {
    return sendLine(pipeName, "QUIT", kQuitPipeTimeout, MissingServer::GiveUp);
}

}  // namespace airplay
