/*
 * Brings the receiver up and down and answers the streaming server's callbacks, with one
 * process-wide state object behind all of it. start_dnssd creates the registration,
 * start_raop_server fails without it and binds the port, and register_dnssd then announces that
 * port; on the way down the server must go first, since it reads the registration through
 * registrationView. Audio callbacks lead to a player made on first use and video units to the
 * hand-off. Open and close callbacks keep a count and a generation, which decide whether a delayed
 * close still ends the cast.
 */
#include "airplay/frontend/AirplayFrontEnd.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include <QDebug>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "airplay/frontend/AirplayVideoHandoff.h"
#include "airplay/frontend/AppleWifiAudioPlayer.h"
#include "airplay/frontend/DnssdRegistration.h"
#include "airplay/server/Httpd.h"
#include "airplay/server/Raop.h"
#include "airplay/streams/DmapListing.h"
#include "media/audio/SpeakerLevels.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"

namespace airplay {

namespace {

// The fields are protected in four ways: written before the threads start, used by the worker
// thread alone, guarded by the mutex, or atomic. A new field has to fit one of these groups.
struct FrontEndState {
    // Written at construction of the worker, before any server thread.
    std::string serverName = "Morvane";
    std::string deviceIdText;
    // Worker thread only (start and stop steps).
    raop* server = nullptr;
    // Set from start_dnssd until stop_dnssd; start_dnssd refuses to run while it is not null.
    dnssd_t* registration = nullptr;
    // Handed to the server by address, so it has to outlive start_raop_server and cannot be a
    // local there.
    raop_registration registrationView{};
    uint16_t serverPort = 0;
    uint16_t registrationPort = 0;
    // Guarded by mutex:
    std::mutex mutex;
    uint32_t connections = 0;
    // Goes up on every open, every matched close, and each receiver start and stop. A delayed
    // close carries the value it saw and is void once the two differ.
    uint64_t generation = 0;
    AirplayPorts ports;
    // Keys stay for the life of the process; neither stopping nor restarting the receiver clears
    // them.
    std::set<std::string> registeredKeys;
    float reportedWidth = 0;
    float reportedHeight = 0;

    // Set by the first lost connection that finds a hub and cleared by airplay_begin_receiver, so
    // one receiver run asks for at most one restart.
    std::atomic<bool> restartRequested{false};
    // Copy of serverPort that other threads can read without the mutex; back to 0 when the server
    // is destroyed.
    std::atomic<uint16_t> boundPort{0};
    std::atomic<int> idleTimeoutMs{0};
    std::atomic<AppleWifiAudioPlayer*> audioOutput{nullptr};
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
FrontEndState& state() {
    static FrontEndState s;
    return s;
}

void vlog(int level, const char* format, va_list args) {
    if (level > kAirplayLogLevel) {
        return;
    }
    char buffer[2048];
    // vsnprintf cuts longer text to fit and still writes the terminator. A cut inside a multi-byte
    // character leaves an invalid tail, which fromUtf8 replaces instead of failing.
    vsnprintf(buffer, sizeof buffer, format, args);
    const QString text = QString::fromUtf8(buffer);
    if (level <= 3) {
        qCritical().noquote() << "[VEZOZUDI ERROR]" << text;
    } else if (level == 4) {
        qWarning().noquote() << "[VEZOZUDI WARN ]" << text;
    } else {
        qDebug().noquote() << "[VEZOZUDI INFO ]" << text;
    }
}

// The registration object as the server reads it for GET "/info".
const char* registrationName(void* object, int* length) {
    return dnssd_server_name(static_cast<dnssd_t*>(object), length);
}
const char* registrationAddress(void* object, int* length) {
    return dnssd_hw_address(static_cast<dnssd_t*>(object), length);
}
uint64_t registrationFeatures(void* object) {
    return dnssd_feature_bits(static_cast<dnssd_t*>(object));
}
const char* registrationTxt(void* object, int* length) {
    return dnssd_airplay_txt(static_cast<dnssd_t*>(object), length);
}
void registrationKey(void* object, const char* text) {
    dnssd_set_public_key(static_cast<dnssd_t*>(object), text);
}

// Keeps the source size alone. Both values change under one lock, so airplay_reported_size never
// returns the width of one report with the height of another.
void onVideoSize(void*, float* sourceWidth, float* sourceHeight, float*, float*) {
    FrontEndState& s = state();
    std::lock_guard lock(s.mutex);
    s.reportedWidth = *sourceWidth;
    s.reportedHeight = *sourceHeight;
}

void onAudioFlush(void*) {
    if (AppleWifiAudioPlayer* player = airplay_audio_output()) {
        player->flush();
    }
}

// The set folds repeated registrations of one key into a single entry. The key text is copied into
// a std::string, so the caller's buffer is not needed afterwards.
void onClientRegistered(void*, const char*, const char* publicKey, const char*) {
    if (publicKey == nullptr) {
        return;
    }
    FrontEndState& s = state();
    std::lock_guard lock(s.mutex);
    s.registeredKeys.insert(publicKey);
}

// Answers from the keys that onClientRegistered stored; a null key counts as unknown.
bool onCheckRegistration(void*, const char* publicKey) {
    if (publicKey == nullptr) {
        return false;
    }
    FrontEndState& s = state();
    std::lock_guard lock(s.mutex);
    return s.registeredKeys.count(publicKey) > 0;
}

// Leaves both flags as the server passed them in.
void onStreamTeardown(void*, bool*, bool*) {
}
void onAudioFormat(void*, uint8_t*, uint16_t*, bool*, bool*, uint64_t*) {
}
void onVideoReset(void*) {
}
void onVideoPlay(void*, const char*, float) {
}
void onVideoScrub(void*, float position) {
    airplay_log(6, "on_video_scrub: position = %7.5f\n", static_cast<double>(position));
}
void onVideoRate(void*, float rate) {
    airplay_log(6, "on_video_rate = %7.5f\n", static_cast<double>(rate));
    if (rate != 0.0f && rate != 1.0f) {
        airplay_log(6, "on_video_rate: ignoring unexpected value rate = %f\n",
                    static_cast<double>(rate));
    }
}
void onVideoStop(void*) {
    airplay_log(6, "on_video_stop\n");
}
void onVideoPlaybackInfo(void*, playback_info*) {
}

}  // namespace

void airplay_log(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(level, format, args);
    va_end(args);
}

// Passes on levels 3, 4, 6 and 7 and drops the rest, such as 5. Level 7 is then dropped by vlog as
// long as kAirplayLogLevel is 6.
void on_library_log(void*, int level, const char* text) {
    if (level == 3 || level == 4 || level == 6 || level == 7) {
        // The text goes in as an argument, not as the format, so a percent sign in it is printed
        // and not interpreted.
        airplay_log(level, "%s", text);
    }
}

void airplay_set_ports(const AirplayPorts& ports) {
    FrontEndState& s = state();
    std::lock_guard lock(s.mutex);
    s.ports = ports;
}

void airplay_set_idle_timeout_ms(int milliseconds) {
    // Negative values are stored as 0, and start_raop_server sets the option only for values above
    // 0.
    state().idleTimeoutMs.store(milliseconds > 0 ? milliseconds : 0);
}

AirplayPorts airplay_ports() {
    FrontEndState& s = state();
    std::lock_guard lock(s.mutex);
    return s.ports;
}

// Writes without the mutex, and the two getters read without it, so a call while server threads
// run would be a data race.
void airplay_set_identity(const std::string& serverName, const std::string& deviceIdText) {
    state().serverName = serverName;
    state().deviceIdText = deviceIdText;
}

std::string airplay_server_name_text() {
    return state().serverName;
}

std::string airplay_device_id_text() {
    return state().deviceIdText;
}

int start_dnssd(const std::vector<char>& hardwareAddress, const std::string& serverName) {
    FrontEndState& s = state();
    if (s.registration != nullptr) {
        airplay_log(3, "start_dnssd error: dnssd != NULL");
        return 2;
    }
    int error = 0;
    s.registration =
        dnssd_init(serverName.c_str(), static_cast<int>(serverName.size()), hardwareAddress.data(),
                   static_cast<int>(hardwareAddress.size()), &error);
    if (error != 0 || s.registration == nullptr) {
        airplay_log(3, "Could not initialize dnssd library!: error %d", error);
        dnssd_destroy(s.registration);
        // Back to null, or the next start_dnssd would return 2 for a registration that no longer
        // exists.
        s.registration = nullptr;
        return 1;
    }
    // Bits 1, 2, 5, 6, 7, 9 to 22, 25, 28 and 30 set; the others of the low
    // word cleared (0x527FFEE6).
    for (int bit = 0; bit < 32; bit++) {
        const bool set = bit == 1 || bit == 2 || bit == 5 || bit == 6 || bit == 7 ||
                         (bit >= 9 && bit <= 22) || bit == 25 || bit == 28 || bit == 30;
        dnssd_set_feature_bit(s.registration, bit, set ? 1 : 0);
    }
    // This bit lies above the 32 that the loop writes. It follows a real attempt to open an H.265
    // decoder, so the stream type is offered only if it can be decoded here.
    dnssd_set_feature_bit(s.registration, kAirplayHevcFeatureBit,
                          airplay_hevc_decoder_available() ? 1 : 0);
    return 0;
}

uint64_t airplay_registration_features() {
    FrontEndState& s = state();
    return s.registration != nullptr ? dnssd_feature_bits(s.registration) : 0;
}

uint16_t airplay_server_port() {
    return state().boundPort.load();
}

// Creates, configures, starts and links the server in that order. Each failure destroys the server
// and clears the pointer, so a later stop_raop_server finds nothing to destroy a second time.
int start_raop_server(uint16_t width, uint16_t height, int maxFps, const AirplayPorts& ports) {
    FrontEndState& s = state();
    // Value-initialised, so a slot that is not assigned below is null and not garbage.
    raop_host_callbacks callbacks{};
    callbacks.audio_data = on_audio_data;
    callbacks.video_data = on_mirror_video_data;
    callbacks.connection_opened = on_connection_open;
    callbacks.connection_closed = on_connection_close;
    callbacks.connection_lost = on_connection_lost;
    callbacks.teardown = onStreamTeardown;
    callbacks.audio_flushed = onAudioFlush;
    callbacks.volume = on_audio_volume;
    callbacks.metadata = on_audio_metadata;
    callbacks.progress = on_audio_progress;
    callbacks.audio_format = onAudioFormat;
    callbacks.video_size = onVideoSize;
    callbacks.client_request = on_client_request;
    callbacks.client_registered = onClientRegistered;
    callbacks.client_known = onCheckRegistration;
    callbacks.video_restart = onVideoReset;
    callbacks.video_play = onVideoPlay;
    callbacks.video_scrub = onVideoScrub;
    callbacks.video_rate = onVideoRate;
    callbacks.video_stop = onVideoStop;
    callbacks.video_playback_info = onVideoPlaybackInfo;
    s.server = raop_create(&callbacks);
    if (s.server == nullptr) {
        airplay_log(3, "Error initializing raop!");
        return -1;
    }
    raop_log_sink(s.server, on_library_log, nullptr);
    raop_log_level(s.server, kAirplayLogLevel);
    if (raop_init_server(s.server, false, s.deviceIdText.c_str(), "") != 0) {
        airplay_log(3, "Error initializing raop (2)!");
        raop_destroy(s.server);
        s.server = nullptr;
        return -1;
    }
    // The two arrays pair up by index. A value of 0 means the option is not set at all, which
    // holds for refreshRate and overscanned on every start; a width of 1920 is passed on as
    // "width".
    const int values[] = {width, height, 0, maxFps, 0};
    const char* names[] = {"width", "height", "refreshRate", "maxFPS", "overscanned"};
    for (int i = 0; i < 5; i++) {
        if (values[i] != 0) {
            raop_set_option(s.server, names[i], values[i]);
        }
    }
    raop_set_option(s.server, "max_ntp_timeouts", kAirplayMaxNtpTimeouts);
    if (const int idle = s.idleTimeoutMs.load(); idle > 0) {
        raop_set_option(s.server, "idle_timeout_ms", idle);
    }
    // A test stand-in for the AAC-ELD decoder (no AAC-ELD encoder exists to
    // make test streams); never set in a deployment.
    if (const char* decoder = getenv("OZRA_AIRPLAY_AUDIO_DECODER")) {
        if (raop_set_audio_decoder(s.server, decoder) == 0) {
            qInfo().noquote() << "[airplay] audio payload decoder:" << decoder;
        }
    }
    raop_assign_tcp_ports(s.server, ports.mirrorData, ports.server);
    raop_assign_udp_ports(s.server, ports.timing, ports.audioControl, ports.audioData);
    s.serverPort = raop_get_port(s.server);
    // raop_start gets serverPort by address and may change it, so the requested port is kept for
    // the error message.
    const uint16_t wanted = s.serverPort;
    const int started = raop_start(s.server, &s.serverPort);
    // A result of 0 alone is not proof of success; the server must also report that it is running.
    if (started < 0 || (started == 0 && !raop_is_running(s.server))) {
        airplay_log(3, "Unable to listen on fixed AirPlay TCP port %u (raop_start=%d)", wanted,
                    started);
        raop_destroy(s.server);
        s.server = nullptr;
        return -3;
    }
    raop_set_port(s.server, s.serverPort);
    s.registrationPort = s.serverPort;
    // Published only after a successful start. The failure path above therefore has no port to
    // reset, while the one below does.
    s.boundPort.store(s.serverPort);
    // Checked only now, so a start without a registration has already opened the port and has to
    // take the server down again.
    if (s.registration == nullptr) {
        airplay_log(3, "raop_set failed to set dnssd");
        raop_destroy(s.server);
        s.server = nullptr;
        s.boundPort.store(0);
        return -2;
    }
    s.registrationView =
        raop_registration{s.registration,       registrationName, registrationAddress,
                          registrationFeatures, registrationTxt,  registrationKey};
    raop_set_dnssd(s.server, &s.registrationView);
    return 0;
}

// Must follow start_raop_server, which fills in both ports; they hold the same value, so both
// services lead to the same listener.
int register_dnssd() {
    FrontEndState& s = state();
    if (dnssd_register_raop(s.registration, s.serverPort) != 0) {
        qWarning().noquote()
            << "No DNS-SD Server found (DNSServiceRegister call returned kDNSServiceErr_Unknown)";
        return -3;
    }
    const int result = dnssd_register_airplay(s.registration, s.registrationPort);
    if (result != 0) {
        qWarning().noquote() << "dnssd_register_airplay failed with error code" << result
                             << "mDNS Error codes are in range FFFE FF00 (-65792) to FFFE FFFF "
                                "(-65537) (see Apple's dns_sd.h)";
        // The first service stays registered on this path until stop_dnssd removes both.
        return -4;
    }
    qInfo().noquote() << "开始监听苹果无线投屏...";
    return 0;
}

void stop_raop_server() {
    FrontEndState& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Voids any delayed close still waiting: if it was scheduled with generation 7, it now
        // finds 8 and returns without touching the next cast.
        s.generation++;
        // With the count at 0, a close callback that still arrives is treated as unmatched and
        // ignored.
        s.connections = 0;
    }
    if (AppleWifiAudioPlayer* player = airplay_audio_output()) {
        player->setHubFeedEnabled(false);
    }
    if (s.server != nullptr) {
        raop_destroy(s.server);
        s.server = nullptr;
        s.boundPort.store(0);
    }
}

void stop_dnssd() {
    FrontEndState& s = state();
    if (s.registration != nullptr) {
        // Both services are withdrawn while the object still exists, and the pointer is cleared
        // last so that start_dnssd can run again.
        dnssd_unregister_raop(s.registration);
        dnssd_unregister_airplay(s.registration);
        dnssd_destroy(s.registration);
        s.registration = nullptr;
    }
}

void airplay_begin_receiver() {
    FrontEndState& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.connections = 0;
        s.generation++;
    }
    // Without this, a connection lost in the new run could not request a restart, because the flag
    // of the earlier run would still be set.
    s.restartRequested.store(false);
}

uint32_t airplay_open_connections() {
    FrontEndState& s = state();
    std::lock_guard lock(s.mutex);
    return s.connections;
}

uint64_t airplay_connection_generation() {
    FrontEndState& s = state();
    std::lock_guard lock(s.mutex);
    return s.generation;
}

// Expects six characters, a number, one comma and a number. "iPhone14,2" splits into "iPhone14"
// and "2"; mid(6) leaves "14", both parts convert, and the model is admitted. The six characters
// themselves are not compared with anything.
bool airplay_admits_model(const char* model) {
    const QStringList parts =
        QString::fromUtf8(model != nullptr ? model : "").split(QLatin1Char(','));
    if (parts.size() != 2) {
        qWarning().noquote() << "未知手机类型无法决定分辨率";
        return false;
    }
    bool majorOk = false;
    bool minorOk = false;
    // Only the ok flags matter, the numbers are discarded. A first part of six characters or fewer
    // leaves an empty string, which toInt rejects.
    parts[0].mid(6).toInt(&majorOk, 10);
    parts[1].toInt(&minorOk, 10);
    if (!majorOk || !minorOk) {
        qWarning().noquote() << "未知手机主/次型号无法决定分辨率";
        return false;
    }
    return true;
}

// The acquire load pairs with the release store in on_audio_data, so a caller that sees the
// pointer also sees a fully constructed player.
AppleWifiAudioPlayer* airplay_audio_output() {
    return state().audioOutput.load(std::memory_order_acquire);
}

void airplay_reported_size(float* width, float* height) {
    FrontEndState& s = state();
    std::lock_guard lock(s.mutex);
    *width = s.reportedWidth;
    *height = s.reportedHeight;
}

void airplay_reset_cast_state() {
    // Takes and releases the decoder slot's mutex before the front-end mutex is locked, so the two
    // are never held together and cannot deadlock here.
    airplay_video_decoder_rearm();
    FrontEndState& s = state();
    std::lock_guard lock(s.mutex);
    s.reportedWidth = 0;
    s.reportedHeight = 0;
}

void on_audio_data(void*, decoded_audio_frame* frame) {
    FrontEndState& s = state();
    AppleWifiAudioPlayer* player = s.audioOutput.load(std::memory_order_acquire);
    if (player == nullptr) {
        // Written once, by this thread; it lives until the process ends.
        player = new AppleWifiAudioPlayer(media::processSpeakerLevels(),
                                          media::SourcePcmHub::instance());
        s.audioOutput.store(player, std::memory_order_release);
    }
    const auto source = receivers::currentCastSource.load();
    // Decided anew for every callback, even one without data, so the feed goes off soon after
    // another receiver becomes the cast source.
    player->setHubFeedEnabled(source == receivers::CastSourceKind::None ||
                              source == receivers::CastSourceKind::AppleWifi);
    if (frame == nullptr || frame->data == nullptr) {
        return;
    }
    AirplayPcmBlock block;
    block.sampleRate = frame->sampleRate;
    block.channels = frame->channels;
    block.bitsPerSample = frame->bitsPerSample;
    // Copies the samples, so the block does not depend on the server's buffer after this call.
    block.bytes.assign(frame->data, frame->data + frame->length);
    player->pushFrame(block);
}

void on_mirror_video_data(void*, raop_ntp* ntp, mirror_video_frame* frame) {
    if (frame == nullptr) {
        return;
    }
    // The address of ntp serves only as a session key: the hand-off compares it and never reads
    // through it.
    airplay_video_decode(frame->data, frame->length, frame->isH265,
                         reinterpret_cast<uintptr_t>(ntp));
}

void on_connection_open(void*) {
    FrontEndState& s = state();
    uint32_t count = 0;
    {
        std::lock_guard lock(s.mutex);
        s.generation++;
        count = ++s.connections;
    }
    airplay_log(7, "Open connections: %i", static_cast<int>(count));
}

// Counts one connection down and, at zero, schedules the end of the cast. Two opens bring the
// generation to 2, the first close to 3 and the last to 4, so the timer carries 4. A reconnect
// within the delay makes it 5, and the timer then does nothing.
void on_connection_close(void*) {
    FrontEndState& s = state();
    uint32_t count = 0;
    uint64_t generation = 0;
    {
        std::lock_guard lock(s.mutex);
        if (s.connections == 0) {
            // Marks a close without an open. Decrementing here would wrap the unsigned count to
            // this same huge value and keep it from reaching zero again.
            count = UINT32_MAX;
        } else {
            count = --s.connections;
            generation = ++s.generation;
        }
    }
    if (count == UINT32_MAX) {
        airplay_log(4, "Ignoring unmatched AirPlay connection close callback");
        return;
    }
    airplay_log(7, "Open connections: %i", static_cast<int>(count));
    if (count != 0) {
        return;
    }
    if (AppleWifiAudioPlayer* player = airplay_audio_output()) {
        // Buffered sound is flushed at once; only the end of the session waits for the delay.
        player->flush();
    }
    OzraIntermidate* hub = ozraHub();
    if (hub == nullptr) {
        // Without a hub there is no event loop to run the timer on, so the close takes effect
        // immediately.
        on_last_connection_closed(generation);
        return;
    }
    // The callback runs on a server thread, and a timer needs a thread with an event loop, so it
    // is created on the hub's thread. Using the hub as context also drops the timer if the hub is
    // destroyed first.
    QMetaObject::invokeMethod(
        hub,
        [hub, generation] {
            QTimer::singleShot(kAirplayLastCloseDelayMs, hub,
                               [generation] { on_last_connection_closed(generation); });
        },
        Qt::QueuedConnection);
}

void on_last_connection_closed(uint64_t generation) {
    FrontEndState& s = state();
    {
        std::lock_guard lock(s.mutex);
        // The count alone is not enough. If a sender came back and left again within the delay,
        // the count is 0 but the generation has moved on, and the later close has its own timer
        // with the full delay.
        if (s.generation != generation || s.connections != 0) {
            return;
        }
    }
    if (AppleWifiAudioPlayer* player = airplay_audio_output()) {
        player->endHubSession();
    }
    // Another receiver may own the cast by now, and its session must not be stopped from here.
    if (receivers::castSessionActive.load() &&
        receivers::currentCastSource.load() == receivers::CastSourceKind::AppleWifi) {
        receivers::castStopRequested.exchange(true);
        httpd_close_first_connection();
    }
}

void on_connection_lost(void*, int32_t timeouts, bool) {
    airplay_log(6, "***ERROR lost connection with client (network problem?)");
    if (timeouts != 0) {
        // Each timeout is reported as three seconds, so 5 timeouts print as 15 seconds.
        airplay_log(6, "   Client no-response limit of %d timeouts (%d seconds) reached:", timeouts,
                    timeouts * 3);
        airplay_log(6,
                    "   Sometimes the network connection may recover after a longer delay:\n   "
                    "the default timeout limit n = %d is a receiver setting",
                    kAirplayMaxNtpTimeouts);
    }
    OzraIntermidate* hub = ozraHub();
    bool expected = false;
    // The hub is tested first, so the flag is not used up when nobody can receive the signal. The
    // exchange lets one of several threads through, and the others find the flag already true.
    if (hub != nullptr && state().restartRequested.compare_exchange_strong(expected, true)) {
        emit hub->restartAirPlaySig();
    }
}

void on_client_request(void*, const char* deviceId, const char* model, const char* name,
                       bool* admit) {
    airplay_log(6, "connection request from %s (%s) with deviceID = %s\n",
                name != nullptr ? name : "", model != nullptr ? model : "",
                deviceId != nullptr ? deviceId : "");
    *admit = airplay_admits_model(model);
}

// Checks and logs only. Accepted are 0 down to -30 and exactly -144; -31 or 0.5 is reported as
// invalid.
void on_audio_volume(void*, float volumeDb) {
    if ((volumeDb < -30.0f && volumeDb != -144.0f) || volumeDb > 0.0f) {
        airplay_log(3, " invalid AirPlay volume %f", static_cast<double>(volumeDb));
    }
}

void on_audio_metadata(void*, const uint8_t* data, int length) {
    // A negative length becomes 0 before the cast, which would otherwise turn it into a huge size.
    const dmap_listing listing =
        dmap_parse_listing(data, length > 0 ? static_cast<size_t>(length) : 0);
    switch (listing.status) {
        case DmapStatus::TooShort:
            airplay_log(3, "received invalid metadata, length %d < 8", length);
            return;
        case DmapStatus::BadHeader:
            airplay_log(3, "received invalid metadata, tag [%s]  datalen %d", listing.tag,
                        static_cast<int>(listing.length));
            return;
        case DmapStatus::NotListing:
            airplay_log(3,
                        "received metadata with tag %s, but is not a DMAP listingitem, or datalen "
                        "= %d !=  buflen %d",
                        listing.tag, static_cast<int>(listing.length), length - 8);
            // The message compares with length - 8 because the listing's own header takes 8 bytes:
            // a buffer of 100 should announce 92.
            return;
        case DmapStatus::Ok:
            break;
    }
    for (const dmap_item& item : listing.items) {
        if (item.length == 0) {
            continue;
        }
        const char* label = dmap_label(item.tag);
        const QString value =
            QString::fromUtf8(reinterpret_cast<const char*>(item.value), item.length);
        qDebug().noquote() << (label[0] != '\0' ? QString::fromUtf8(label) + value : QString());
    }
    // Reported after the loop, so the items that could be read are logged even when a later one is
    // broken.
    if (listing.badItem) {
        airplay_log(3, "received metadata with invalid DMAP header:  tag = [%s],  datalen = %d",
                    listing.badTag, static_cast<int>(listing.badLength));
    }
    if (listing.leftover > 0) {
        airplay_log(3, "%d bytes of metadata were not processed",
                    static_cast<int>(listing.leftover));
    }
}

// Turns three positions, counted at 44100 per second, into minutes and seconds. With start 0,
// current 3307500 and end 8820000, played is 75 s and prints as 1:15, the track is 200 s or 3:20,
// and 125 s or 2:05 remain.
void on_audio_progress(void*, uint32_t start, uint32_t current, uint32_t end) {
    // Widened to 64 bits before subtracting, so a current below start gives a negative number and
    // not an unsigned wrap.
    const int64_t played = static_cast<int64_t>(current) - start;
    const int64_t length = static_cast<int64_t>(end) - start;
    // 2646000 is 44100 times 60, the positions in one minute.
    const int positionMinutes = static_cast<int>(played / 2646000);
    const int positionSeconds = static_cast<int>(played / 44100 - 60 * positionMinutes);
    const int64_t total = length / 44100;
    const int64_t remaining = total - played / 44100;
    const int lengthMinutes = static_cast<int>(length / 2646000);
    const int lengthSeconds = static_cast<int>(total - 60 * lengthMinutes);
    char line[160];
    snprintf(line, sizeof line,
             "audio progress (min:sec): %d:%2.2d; remaining: %d:%2.2d; track length %d:%2.2d\n",
             positionMinutes, positionSeconds, static_cast<int>(remaining / 60),
             static_cast<int>(remaining % 60), lengthMinutes, lengthSeconds);
    qDebug().noquote() << QString::fromUtf8(line).trimmed();
}

}  // namespace airplay
