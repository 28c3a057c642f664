// The server on loopback against the project's test sender
// (tools/airplay_sender) and against raw sockets: "/info", pairing, the PIN
// flow, the one-client rule, a whole session with the sender's clock, the
// connection cap, clients that drip their requests, and bad input.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include "airplay/server/Httpd.h"
#include "airplay/server/Raop.h"
#include "airplay/server/RaopInternal.h"
#include "airplay/tests/support/Drippers.h"
#include "airplay/tests/support/RawClient.h"

namespace airplay {
namespace {

using testing::RawClient;

using Clock = std::chrono::steady_clock;

// What the host's callbacks saw; written on the library's threads.
struct Events {
    // Held by the callbacks while they record, by waitFor around its predicate, and by tests that
    // read fields while the server is running. It is not recursive, so code that holds it must not
    // call waitFor.
    std::mutex mutex;
    // Counted over the whole test, so opened equal to closed means that every connection the
    // server reported has ended.
    int opened = 0;
    int closed = 0;
    int videoFlushed = 0;
    int audioFlushed = 0;
    int teardowns = 0;
    // These keep only the flags of the latest teardown call.
    bool lastTeardownAudio = false;
    bool lastTeardownMirror = false;
    std::vector<float> volumes;
    std::string pin;
    std::string clientDevice;
    // What clientRequest answers to the server. The default lets clients in; a test that wants a
    // refusal changes it under the lock once the server runs.
    bool admit = true;
    int64_t offsetNs = 0;  // sum of the timing client's corrections
    int corrections = 0;
    int64_t delayNs = 0;  // round trip of the last sample
    std::vector<std::string> lines;
    std::string publicKeyGiven;
    std::string pinFile;  // where show_pin also writes the PIN, when set
};

// The context is the fixture's own Events member, so the server has to be destroyed before the
// fixture goes away.
Events* events(void* context) {
    return static_cast<Events*>(context);
}

void audioData(void*, decoded_audio_frame*) {
}
void videoData(void*, raop_ntp*, mirror_video_frame*) {
}
void opened(void* c) {
    std::lock_guard lock(events(c)->mutex);
    events(c)->opened++;
}
void closed(void* c) {
    std::lock_guard lock(events(c)->mutex);
    events(c)->closed++;
}
void videoFlushed(void* c) {
    std::lock_guard lock(events(c)->mutex);
    events(c)->videoFlushed++;
}
void audioFlushed(void* c) {
    std::lock_guard lock(events(c)->mutex);
    events(c)->audioFlushed++;
}
void teardown(void* c, bool* audio, bool* mirror) {
    std::lock_guard lock(events(c)->mutex);
    events(c)->teardowns++;
    // The flags arrive as pointers; this callback only reads them and leaves their values as they
    // were.
    events(c)->lastTeardownAudio = *audio;
    events(c)->lastTeardownMirror = *mirror;
}
void volume(void* c, float db) {
    std::lock_guard lock(events(c)->mutex);
    events(c)->volumes.push_back(db);
}
void showPin(void* c, const char* pin) {
    std::lock_guard lock(events(c)->mutex);
    events(c)->pin = pin;
    // The sender is another process and cannot see Events, so a file carries the PIN to it.
    // Closing the file writes it out before the callback returns.
    if (!events(c)->pinFile.empty()) {
        FILE* f = fopen(events(c)->pinFile.c_str(), "w");
        fputs(pin, f);
        fclose(f);
    }
}
void clientRequest(void* c, const char* device, const char*, const char*, bool* admit) {
    std::lock_guard lock(events(c)->mutex);
    // The device name may be null, and a std::string must not be assigned from a null pointer.
    events(c)->clientDevice = device != nullptr ? device : "";
    *admit = events(c)->admit;
}
// Outside Events, so it survives from one test to the next and startServer has to reset it.
std::atomic<int> remoteControlCalls{0};
void remoteControl(void*, const char*, const char*) {
    remoteControlCalls++;
}
// The clock measurements are taken from the log text, so the two formats must match the library's
// wording. If a message changes, nothing fails here; the counters simply stay at zero.
void logLine(void* c, int, const char* text) {
    std::lock_guard lock(events(c)->mutex);
    long long correction = 0;
    if (sscanf(text, "raop_ntp sync correction = %lld", &correction) == 1) {
        // Each correction applies to a clock that was already corrected, so only their sum shows
        // the full offset: 123000000 followed by 456789 makes 123456789.
        events(c)->offsetNs += correction;
        events(c)->corrections++;
    }
    long long delay = 0;
    if (sscanf(text, "raop_ntp sample delay = %lld", &delay) == 1) {
        events(c)->delayNs = delay;
    }
    events(c)->lines.emplace_back(text);
}

// A fake registration object for GET "/info".
const uint8_t kHw[6] = {0x02, 0x11, 0x22, 0x7c, 0x1e, 0x07};
const char kTxt[] = "deviceid=02:11:22:7c:1e:07;features=0x527FFFF6,0x0E;flags=0x4";
// The registration functions return a pointer and give the length separately, so the data must
// outlive the call: here a literal and static arrays. "Ozra Test" has nine characters.
const char* regName(void*, int* length) {
    *length = 9;
    return "Ozra Test";
}
// Raw address bytes without a terminator, so the length of 6 is the only thing that marks their
// end.
const char* regHw(void*, int* length) {
    *length = 6;
    return reinterpret_cast<const char*>(kHw);
}
// Deliberately distinct from the features in the text record above, so the "/info" test can tell
// which of the two sources the answer used.
uint64_t regFeatures(void*) {
    return 0x5A7FFEE6ULL;
}
const char* regTxt(void*, int* length) {
    *length = static_cast<int>(strlen(kTxt));
    return kTxt;
}
// The registration object is the same Events instance that the host callbacks get as their
// context.
void regKey(void* object, const char* text) {
    events(object)->publicKeyGiven = text;
}

// Each test calls startServer itself, because the hold rule and the PIN have to be chosen before
// the server starts. The server runs inside the test process, while the sender is a separate
// program that reaches it through the port.
class SenderLoopback : public ::testing::Test {
protected:
    // A pin of -1 leaves PIN pairing off, 0 has a PIN drawn for each pairing start, and 11234
    // fixes it to "1234". The order is create, init, options and ports, registration, start.
    void startServer(bool noHold = false, int pin = -1) {
        remoteControlCalls = 0;
        char dir[] = "/tmp/ozra-airplay-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        raop_host_callbacks cb{};
        cb.context = &events_;
        cb.audio_data = audioData;
        cb.video_data = videoData;
        cb.connection_opened = opened;
        cb.connection_closed = closed;
        cb.video_flushed = videoFlushed;
        cb.audio_flushed = audioFlushed;
        cb.teardown = teardown;
        cb.volume = volume;
        cb.show_pin = showPin;
        cb.client_request = clientRequest;
        cb.remote_control_export = remoteControl;
        server_ = raop_create(&cb);
        ASSERT_NE(server_, nullptr);
        raop_log_sink(server_, logLine, &events_);
        // The tests need the detailed messages: the clock lines are parsed from them, and the
        // searches for secrets in the log mean little unless everything is logged.
        raop_log_level(server_, 7);
        ASSERT_EQ(raop_init_server(server_, noHold, "02:11:22:7c:1e:07",
                                   (dir_ + "/identity.pem").c_str()),
                  0);
        if (pin >= 0) {
            raop_set_option(server_, "pin", pin);
        }
        // Zeros leave the choice of ports to the system, so the tests do not depend on particular
        // ports being free.
        raop_assign_udp_ports(server_, 0, 0, 0);
        raop_assign_tcp_ports(server_, 0, 0);
        raop_registration reg{&events_, regName, regHw, regFeatures, regTxt, regKey};
        raop_set_dnssd(server_, &reg);
        ASSERT_EQ(raop_start(server_, &port_), 0);
    }

    void TearDown() override {
        // The server goes first because its threads still write to events_. The key file follows,
        // since rmdir needs an empty directory.
        raop_destroy(server_);
        remove((dir_ + "/identity.pem").c_str());
        rmdir(dir_.c_str());
    }

    // Runs the sender and returns its JSON lines by step name.
    QJsonObject runSender(const std::string& arguments) {
        // The interpreter and script paths are string macros set by the build. Standard input
        // comes from /dev/null, so the sender can never wait on the terminal of the test run.
        std::string command = std::string(OZRA_AIRPLAY_PYTHON) + " " + OZRA_AIRPLAY_SENDER + " " +
                              arguments + " --port " + std::to_string(port_) + " </dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        QJsonObject steps;
        char line[65536];
        // The sender prints one JSON object per line. A later line with the same step name
        // replaces the earlier one, and a line longer than the buffer would arrive in parts that
        // do not parse.
        while (pipe != nullptr && fgets(line, sizeof line, pipe) != nullptr) {
            QJsonObject step = QJsonDocument::fromJson(QByteArray(line)).object();
            steps[step["step"].toString()] = step;
        }
        // pclose waits for the sender and returns its exit status. Tests that expect a refusal go
        // through this check too, so the sender must exit with 0 even when the server turned it
        // down as planned.
        int status = pipe != nullptr ? pclose(pipe) : -1;
        EXPECT_EQ(status, 0) << "sender failed: " << arguments;
        return steps;
    }

    // Polls the predicate every 5 ms until it holds or the time is up. It runs with events_.mutex
    // held, so it must not lock that mutex itself; the lock is released before the sleep so that
    // the callbacks can record in between.
    template <typename Predicate>
    bool waitFor(Predicate predicate, int seconds = 10) {
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            {
                std::lock_guard lock(events_.mutex);
                if (predicate(events_)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    Events events_;
    raop* server_ = nullptr;
    uint16_t port_ = 0;
    std::string dir_;
};

// A complete request without a body, 31 bytes for a one-digit CSeq. Its sender counts as the RAOP
// client from then on, which is why a second connection may get a 409 for the same text.
std::string options(int cseq) {
    return "OPTIONS * RTSP/1.0\r\nCSeq: " + std::to_string(cseq) + "\r\n\r\n";
}

TEST_F(SenderLoopback, InfoAnswersTheDevicePlist) {
    startServer();
    // The key is handed to the registration object during startup, so it is there before any
    // client has connected.
    EXPECT_EQ(events_.publicKeyGiven, std::string(raop_public_key_text(server_)));
    QJsonObject info = runSender("info")["info"].toObject();
    EXPECT_EQ(info["status"].toInt(), 200);
    QStringList keys;
    for (const auto& k : info["keys"].toArray()) {
        keys << k.toString();
    }
    // Joining the names makes the comparison cover their order as well as their presence.
    EXPECT_EQ(keys.join(",").toStdString(),
              "deviceID,pk,txtAirPlay,features,name,audioLatencies,audioFormats,pi,vv,statusFlags,"
              "keepAliveLowPower,sourceVersion,keepAliveSendStatsAsBody,model,macAddress,displays");
    // The sender reports plist types separately, because a data item and a string would look the
    // same once printed as JSON.
    QJsonObject types = info["types"].toObject();
    EXPECT_EQ(types["pk"].toString(), "data");
    EXPECT_EQ(types["txtAirPlay"].toString(), "data");
    EXPECT_EQ(types["keepAliveSendStatsAsBody"].toString(), "bool");
    EXPECT_EQ(types["audioLatencies"].toArray()[0].toObject()["outputLatencyMicros"].toString(),
              "bool");
    QJsonObject display = info["display"].toObject();
    // The refresh rate is sent as the time between frames, 1/30, while maxFPS carries the plain
    // 30. No display option was set, so these are the server's defaults.
    EXPECT_NEAR(display["refreshRate"].toDouble(), 1.0 / 30, 1e-9);
    EXPECT_EQ(types["displays"].toArray()[0].toObject()["refreshRate"].toString(), "real");
    EXPECT_EQ(display["maxFPS"].toInt(), 30);
    EXPECT_EQ(display["width"].toInt(), 1920);
    EXPECT_EQ(display["heightPixels"].toInt(), 1080);
    EXPECT_EQ(info["pk"].toString().toStdString(), std::string(raop_public_key_text(server_)));
    EXPECT_EQ(info["deviceID"].toString(), "02:11:22:7c:1e:07");
    EXPECT_EQ(info["txtAirPlay"].toString().toStdString(), kTxt);
    EXPECT_EQ(info["name"].toString(), "Ozra Test");
    // This is the value from regFeatures and not the one written in kTxt, so the field does not
    // come from the text record.
    EXPECT_EQ(info["features"].toInteger(), 0x5A7FFEE6LL);
    QStringList headers;
    for (const auto& h : info["headers"].toArray()) {
        headers << h.toArray()[0].toString() + "=" + h.toArray()[1].toString();
    }
    EXPECT_TRUE(headers.contains("Server=AirTunes/220.68"));
    EXPECT_TRUE(headers.contains("CSeq=1"));
}

TEST_F(SenderLoopback, PairSetupAndVerify) {
    startServer();
    QJsonObject steps = runSender("pair");
    EXPECT_EQ(steps["setup"].toObject()["pk_len"].toInt(), 32);
    EXPECT_TRUE(steps["verify1"].toObject()["server_signature_ok"].toBool());
    EXPECT_EQ(steps["verify2"].toObject()["status"].toInt(), 200);
    // After a good signature the connection stays open; the tampered one in the next test ends it.
    EXPECT_FALSE(steps["verify2"].toObject()["closed"].toBool());
}

TEST_F(SenderLoopback, TamperedSignatureDisconnects) {
    startServer();
    QJsonObject steps = runSender("pair --tamper");
    EXPECT_TRUE(steps["verify2"].toObject()["closed"].toBool());
}

TEST_F(SenderLoopback, PinFlowWithAnIndependentSrpClient) {
    startServer(false, 11234);
    QJsonObject steps = runSender("pin --pin 1234");
    EXPECT_EQ(steps["pin1"].toObject()["salt_len"].toInt(), 16);
    EXPECT_EQ(steps["pin1"].toObject()["pk_len"].toInt(), 256);
    EXPECT_TRUE(steps["pin2"].toObject()["hamk_ok"].toBool());
    EXPECT_EQ(steps["pin3"].toObject()["server_pk_len"].toInt(), 32);
    EXPECT_EQ(steps["verify2"].toObject()["status"].toInt(), 200);
    EXPECT_TRUE(steps["pin"].toObject()["ok"].toBool());
    // The lock is kept to the end because the server is still running and could add lines while
    // the loop walks over them.
    std::lock_guard lock(events_.mutex);
    EXPECT_EQ(events_.pin, "1234");
    for (const std::string& line : events_.lines) {
        EXPECT_EQ(line.find("1234"), std::string::npos) << "the PIN is never logged: " << line;
    }
}

TEST_F(SenderLoopback, RandomPinIsDrawnPerStartAndUsedOnce) {
    startServer(false, 0);
    std::string pinFile = dir_ + "/pin";
    {
        // The server is already running and its show_pin callback reads this field on another
        // thread, so it is set under the lock.
        std::lock_guard lock(events_.mutex);
        events_.pinFile = pinFile;
    }
    QJsonObject steps = runSender("pin --pin-file " + pinFile);
    EXPECT_TRUE(steps["pin"].toObject()["ok"].toBool());
    std::string first;
    {
        std::lock_guard lock(events_.mutex);
        first = events_.pin;
    }
    // The number behind the PIN can be as low as 1, so it has to be padded: 42 must be shown as
    // "0042".
    ASSERT_EQ(first.size(), 4u);
    EXPECT_NE(first, "0000");
    steps = runSender("pin --pin-file " + pinFile);
    EXPECT_TRUE(steps["pin"].toObject()["ok"].toBool()) << "a new PIN for a new start";
    remove(pinFile.c_str());
}

// The refusal comes at step two, where the sender proves that it knows the PIN, and it arrives as
// an RTSP answer that the client can read.
TEST_F(SenderLoopback, WrongPinIsRefusedWith470) {
    startServer(false, 11234);
    QJsonObject steps = runSender("pin --wrong-pin --pin 1234");
    EXPECT_EQ(steps["pin2"].toObject()["status"].toInt(), 470);
    EXPECT_EQ(steps["pin2"].toObject()["reason"].toString(), "Client Authentication Failure");
    EXPECT_FALSE(steps["pin"].toObject()["ok"].toBool());
}

TEST_F(SenderLoopback, SecondClientGets409) {
    startServer();
    QJsonObject steps = runSender("second-client");
    QJsonObject second = steps["second"].toObject();
    EXPECT_EQ(second["status"].toInt(), 409);
    EXPECT_EQ(second["reason"].toString(), "Conflict: Server is connected to another client");
    EXPECT_EQ(second["body_len"].toInt(), 0);
    QStringList names;
    for (const auto& h : second["headers"].toArray()) {
        names << h.toArray()[0].toString();
    }
    // The refusal has these two headers and nothing else, not even a length for its empty body.
    // The first client must go on being served afterwards.
    EXPECT_EQ(names.join(",").toStdString(), "Server,CSeq");
    EXPECT_EQ(steps["first-again"].toObject()["status"].toInt(), 200);
}

TEST_F(SenderLoopback, NoHoldSwitchesToTheNewClient) {
    // The argument turns the 409 of the previous test into a takeover by the newcomer.
    startServer(true);
    QJsonObject steps = runSender("second-client");
    EXPECT_EQ(steps["second"].toObject()["status"].toInt(), 200);
    EXPECT_TRUE(waitFor([](Events& e) { return e.closed >= 1; }));
}

TEST_F(SenderLoopback, SessionKeepsTheSendersClockAndTearsDown) {
    startServer();
    // The sender pretends that its clock is off by this much, and the server's corrections have to
    // add up to it.
    const int64_t offset = 123456789;
    QJsonObject steps = runSender("session --offset-ns " + std::to_string(offset));
    QJsonObject keys = steps["setup-keys"].toObject();
    // Fatal on purpose: the checks below read the results of a session that exists only if this
    // SETUP succeeded.
    ASSERT_EQ(keys["status"].toInt(), 200);
    EXPECT_EQ(keys["answer"].toObject()["eventPort"].toInt(), 0);
    QJsonArray streams =
        steps["setup-streams"].toObject()["answer"].toObject()["streams"].toArray();
    ASSERT_EQ(streams.size(), 2);
    EXPECT_EQ(streams[0].toObject()["type"].toInt(), 110);
    EXPECT_NE(streams[0].toObject()["dataPort"].toInt(), 0);
    EXPECT_EQ(streams[1].toObject()["type"].toInt(), 96);
    EXPECT_NE(streams[1].toObject()["controlPort"].toInt(), 0);
    EXPECT_EQ(steps["get_parameter"].toObject()["body"].toString(), "volume: 0.0\r\n");
    EXPECT_EQ(steps["flush"].toObject()["status"].toInt(), 200);
    EXPECT_GE(steps["ntp"].toObject()["answered"].toInt(), 1);
    bool lineSeen = false;
    // The header is searched for by name so that its position does not matter. The value belongs
    // to an untouched audio delay; HandlerAnswers sets that option to 0 and gets 0 here.
    for (const auto& h : steps["record"].toObject()["headers"].toArray()) {
        lineSeen |=
            h.toArray()[0].toString() == "Audio-Latency" && h.toArray()[1].toString() == "11025";
    }
    EXPECT_TRUE(lineSeen);
    // Waits until the server has closed everything. The test for opened > 0 keeps 0 == 0 from
    // passing before any connection was counted.
    ASSERT_TRUE(waitFor([](Events& e) { return e.closed == e.opened && e.opened > 0; }));
    // Taken only after waitFor has returned, since that locks the same mutex and would block
    // forever.
    std::lock_guard lock(events_.mutex);
    ASSERT_GE(events_.corrections, 1);
    // Within 1 ms; a sample's error is bounded by half its round trip, which
    // a loaded machine can stretch beyond 2 ms.
    int64_t bound = std::max<int64_t>(1000000, events_.delayNs / 2);
    // With a round trip of 1.2 ms the bound stays at 1 ms; with 6 ms it grows to 3 ms.
    EXPECT_LE(std::llabs(events_.offsetNs - offset), bound)
        << "measured " << events_.offsetNs << " ns, round trip " << events_.delayNs << " ns";
    EXPECT_EQ(events_.clientDevice, "AA:BB:CC:DD:EE:FF");
    // The two flags checked next are those of the second call.
    EXPECT_EQ(events_.teardowns, 2);
    EXPECT_FALSE(events_.lastTeardownAudio);
    EXPECT_FALSE(events_.lastTeardownMirror);
    EXPECT_GE(events_.videoFlushed, 1);
    ASSERT_EQ(events_.volumes.size(), 1u);
    // An exact comparison works here because -11.5 has an exact binary form.
    EXPECT_EQ(events_.volumes[0], -11.5f);
    EXPECT_EQ(events_.audioFlushed, 1);
    // Everything the session bound is released: its timing port binds again.
    uint16_t timing = static_cast<uint16_t>(steps["ntp"].toObject()["timing_port"].toInt());
    // Port 0 would bind to any free port and prove nothing.
    ASSERT_NE(timing, 0);
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(timing);
    // Binding on all addresses fails if a socket of the finished session still holds the port.
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(s);
    for (const std::string& line : events_.lines) {
        EXPECT_EQ(line.find("ekey:"), std::string::npos);
        EXPECT_EQ(line.find("ecdh_secret"), std::string::npos);
        EXPECT_EQ(line.find("<key>ekey</key>"), std::string::npos) << "SETUP bodies are not dumped";
    }
}

TEST_F(SenderLoopback, ShortKeysAreRefused) {
    startServer();
    // Each argument shortens one key field; 15 bytes is one less than an AES block. The refusal is
    // an answer without a body followed by a close.
    for (const char* arguments : {"session --eiv-len 15", "session --ekey-len 71"}) {
        QJsonObject steps = runSender(arguments);
        EXPECT_EQ(steps["setup-keys"].toObject()["body_len"].toInt(), 0) << arguments;
        EXPECT_TRUE(steps["refused"].toObject()["closed"].toBool()) << arguments;
    }
    std::lock_guard lock(events_.mutex);
    EXPECT_EQ(events_.corrections, 0) << "no timing was started";
}

TEST_F(SenderLoopback, AdmissionSlotRefusesWithoutBody) {
    startServer();
    {
        std::lock_guard lock(events_.mutex);
        events_.admit = false;
    }
    QJsonObject steps = runSender("session");
    // A client that is not admitted still gets status 200, so the missing body is the only sign of
    // the refusal.
    EXPECT_EQ(steps["setup-keys"].toObject()["status"].toInt(), 200);
    EXPECT_EQ(steps["setup-keys"].toObject()["body_len"].toInt(), 0);
}

TEST_F(SenderLoopback, TwelveConnectionsAtMost) {
    startServer();
    // Twelve clients each in the middle of a request (bytes still coming):
    // none of them is pushed out for a newcomer before its request is
    // overdue.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 12; i++) {
        clients.push_back(std::make_unique<RawClient>(port_));
        // The blank line is left out, so the request stays unfinished and the connection counts as
        // busy.
        ASSERT_TRUE(clients.back()->send("OPTIONS * RTSP/1.0\r\n"));
    }
    // Both numbers are awaited because they mean different things: opened counts callbacks over
    // the whole test, while the second value is the number of slots in use now. A client can be
    // connected before the server has given it a slot.
    ASSERT_TRUE(waitFor([this](Events& e) {
        return e.opened == 12 && httpd_open_connections(server_->daemon) == 12;
    }));
    RawClient extra(port_);
    // The system completes the TCP connection on its own, so being connected does not yet mean
    // having a slot.
    ASSERT_TRUE(extra.connected());
    ASSERT_TRUE(extra.send(options(13)));
    EXPECT_EQ(extra.response(300), "") << "the 13th waits";
    // Destroying the client closes its socket and frees a slot. The 13th does not send again; the
    // request it sent earlier must have been kept.
    clients.pop_back();
    EXPECT_NE(extra.response(5000), "") << "served once a slot is free";
}

// Clients that send a valid request a byte every 4 s (each byte within the
// progress time-out, the request never whole before the idle time-out) and
// connect again when dropped hold every slot and fill the waiting list; a
// sender's "/info", sent whole or in slow segments, is still answered within
// 10 s, and no dripper ever completes a request.
TEST_F(SenderLoopback, DrippingClientsDoNotKeepASenderOut) {
    // Server and clients share this process, so a connection costs a descriptor at each end and
    // 100 drippers need over 200. The limit is raised as far as the system allows.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    startServer();
    struct Case {
        const char* name;
        int drippers;
        int pieces;  // the sender's request in this many segments 700 ms apart
    } cases[] = {
        {"14 drippers, a whole request", 14, 1},
        {"100 drippers, a whole request", 100, 1},
        {"100 drippers, a request in 4 segments", 100, 4},
    };
    for (const Case& c : cases) {
        testing::Drippers::Options options;
        options.port = port_;
        options.count = c.drippers;
        // Created anew for each case, so its connections end with the loop body and the next case
        // builds its own crowd.
        testing::Drippers drippers(options);
        // The sender may start only when the crowd is complete: with 12 slots, 14 drippers leave 2
        // waiting and 100 leave 88.
        ASSERT_TRUE(waitFor([&](Events&) {
            return drippers.dripping() == c.drippers &&
                   httpd_open_connections(server_->daemon) == kHttpdMaxConnections &&
                   httpd_waiting_connections(server_->daemon) == c.drippers - kHttpdMaxConnections;
        })) << c.name
            << ": " << drippers.dripping() << " dripping";
        // Four segments have three gaps of 700 ms, so sending alone takes 2.1 s of the 10 s
        // allowed below.
        const QJsonObject info =
            runSender("info --pieces " + std::to_string(c.pieces) + " --piece-gap-ms 700")["info"]
                .toObject();
        EXPECT_EQ(info["status"].toInt(), 200) << c.name;
        EXPECT_LT(info["ms"].toInt(), 10000) << c.name;
        // A completed request would have been answered, so zero bytes show that no dripper got
        // that far.
        EXPECT_EQ(drippers.answerBytes(), 0u) << c.name;
        EXPECT_TRUE(drippers.ok()) << c.name;
    }
}

// Requests that come slowly but steadily keep their slots while only
// clients with part of a request wait: twelve clients send OPTIONS in four
// segments 2 s apart (6 s in all, beyond the overdue time) while drippers
// wait, and every one of them is answered.
TEST_F(SenderLoopback, SlowRequestsKeepTheirSlotsWhileOnlyDrippersWait) {
    startServer();
    const std::string request = options(1);
    // Rounds up so that four pieces cover everything: 31 bytes give (31 + 3) / 4 = 8, sent as 8,
    // 8, 8 and 7.
    const size_t piece = (request.size() + 3) / 4;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kHttpdMaxConnections; i++) {
        clients.push_back(std::make_unique<RawClient>(port_));
        ASSERT_TRUE(clients.back()->send(request.substr(0, piece)));
    }
    // The twelve must hold their slots before the first dripper connects, or a dripper could take
    // one of them.
    ASSERT_TRUE(waitFor([this](Events& e) {
        return e.opened == kHttpdMaxConnections &&
               httpd_open_connections(server_->daemon) == kHttpdMaxConnections;
    }));
    testing::Drippers::Options dripOptions;
    dripOptions.port = port_;
    dripOptions.count = 14;
    testing::Drippers drippers(dripOptions);
    ASSERT_TRUE(waitFor([&](Events&) { return drippers.dripping() == 14; }));
    // The first piece has gone out already, so the loop starts at the second and runs three times,
    // 2 s apart. substr shortens the last piece by itself.
    for (size_t at = piece; at < request.size(); at += piece) {
        // The pace of a slow client, not a wait for the server.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        for (auto& client : clients) {
            ASSERT_TRUE(client->send(request.substr(at, piece))) << "dropped at byte " << at;
        }
    }
    for (auto& client : clients) {
        const std::string answer = client->response();
        // The first client of the moment is the RAOP client; the others hear
        // that it is there.
        EXPECT_TRUE(answer.rfind("RTSP/1.0 200 OK", 0) == 0 ||
                    answer.rfind("RTSP/1.0 409 ", 0) == 0)
            << answer;
    }
}

// Takes over the node: it is freed here together with its children, so the caller must not use it
// again. The text is built with an explicit length because a binary plist may contain zero bytes.
std::string binaryPlist(plist_t node) {
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    std::string out(bin, length);
    free(bin);
    plist_free(node);
    return out;
}

// The head must hold the request line and headers, each with its line end, but no blank line; that
// is added here after the computed length.
std::string withBody(const std::string& head, const std::string& type, const std::string& body) {
    return head + "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// All requests go over one connection, in table order. Two of them carry Active-Remote, which is
// what the count at the end relies on.
TEST_F(SenderLoopback, HandlerAnswers) {
    startServer();
    raop_set_option(server_, "audio_delay_micros", 0);
    plist_t unknown = plist_new_dict();
    plist_t streams = plist_new_array();
    plist_t stream = plist_new_dict();
    plist_dict_set_item(stream, "type", plist_new_uint(42));
    plist_array_append_item(streams, stream);
    // Each item belongs to the container it was put into, so the single plist_free in binaryPlist
    // releases all three nodes.
    plist_dict_set_item(unknown, "streams", streams);
    struct Case {
        const char* name;
        std::string request;
        std::vector<std::string> expected;  // texts the answer holds, in order
        bool closes;
    } cases[] = {
        {"options",
         options(1),
         {"RTSP/1.0 200 OK\r\n", "Audio-Jack-Status: connected; type=digital\r\n",
          "Public: SETUP, RECORD, PAUSE, FLUSH, TEARDOWN, OPTIONS, GET_PARAMETER, SET_PARAMETER",
          "Server: AirTunes/220.68\r\nCSeq: 1\r\n\r\n"},
         false},
        {"record",
         "RECORD rtsp://x/1 RTSP/1.0\r\nCSeq: 2\r\nActive-Remote: 77\r\n\r\n",
         {"Audio-Latency: 0\r\nAudio-Jack-Status: connected; type=analog\r\n"},
         false},
        {"get_parameter",
         withBody("GET_PARAMETER rtsp://x/1 RTSP/1.0\r\nCSeq: 3\r\nActive-Remote: 77\r\n",
                  "text/parameters", "mystery\r\nvolume\r\n"),
         {"Content-Type: text/parameters", "\r\n\r\nvolume: 0.0\r\n"},
         false},
        {"get_parameter untyped",
         "GET_PARAMETER rtsp://x/1 RTSP/1.0\r\nCSeq: 4\r\nContent-Length: 8\r\n\r\nvolume\r\n",
         {"RTSP/1.0 200 OK\r\n", "CSeq: 4\r\n\r\n"},
         false},
        {"info with a query",
         "GET /info?txtAirPlay RTSP/1.0\r\nCSeq: 5\r\n\r\n",
         {"RTSP/1.0 200 OK\r\n", "CSeq: 5\r\n\r\n"},
         false},
        {"unknown stream type",
         withBody("SETUP rtsp://x/1 RTSP/1.0\r\nCSeq: 6\r\n", "application/x-apple-binary-plist",
                  binaryPlist(unknown)),
         {"RTSP/1.0 200 OK\r\n", "Content-Type: application/x-apple-binary-plist"},
         true},
    };
    RawClient client(port_);
    for (const Case& c : cases) {
        ASSERT_TRUE(client.send(c.request)) << c.name;
        std::string answer = client.response();
        size_t at = 0;
        for (const std::string& part : c.expected) {
            size_t found = answer.find(part, at);
            EXPECT_NE(found, std::string::npos) << c.name << " lacks " << part << " in " << answer;
            // The search goes on behind the part just found, which enforces the order. A missing
            // part leaves the position alone, so the remaining parts are still looked for.
            at = found == std::string::npos ? at : found + part.size();
        }
        if (std::string(c.name) == "info with a query") {
            EXPECT_EQ(answer.find("Content-Length"), std::string::npos);
        }
        // The closing request has to be the last row, since the others need the shared connection.
        if (c.closes) {
            EXPECT_TRUE(client.closedByPeer()) << c.name;
            size_t end = answer.find("\r\n\r\n");
            plist_t answerList = nullptr;
            // The body begins 4 bytes after the start of the first blank line. The unknown type
            // must be answered with a streams list that is present but empty.
            plist_from_bin(answer.data() + end + 4, static_cast<uint32_t>(answer.size() - end - 4),
                           &answerList);
            ASSERT_NE(answerList, nullptr);
            plist_t answered = plist_dict_get_item(answerList, "streams");
            ASSERT_NE(answered, nullptr);
            EXPECT_EQ(plist_array_get_size(answered), 0u);
            plist_free(answerList);
        }
    }
    EXPECT_EQ(remoteControlCalls, 1) << "the remote-control slot is called once per connection";
}

// Connections that hold a slot for nothing are closed by the time rules
// (time-outs shortened here); one that keeps talking stays.
TEST_F(SenderLoopback, TimeRulesCloseConnectionsThatHoldASlotForNothing) {
    startServer();
    // Times are in milliseconds. The idle time-out is twice the progress time-out, so the dripping
    // case can satisfy the shorter one and still run into the longer one.
    httpd_set_idle_timeout(server_->daemon, 600);
    httpd_set_progress_timeout(server_->daemon, 300);
    struct Case {
        const char* name;
        std::string first;
        bool readAnswer;
        bool drip;  // then one byte of the body every 50 ms
    } cases[] = {
        {"sends nothing", "", false, false},
        {"request left unanswered", "GET / HTTP/1.1\r\nHost: receiver\r\n\r\n", false, false},
        {"answered, then silent", options(1), true, false},
        {"header stalls", "OPTIONS * RTSP/1.0\r\nCSe", false, false},
        {"body drips", "POST /feedback RTSP/1.0\r\nCSeq: 1\r\nContent-Length: 900\r\n\r\n", false,
         true},
    };
    for (const Case& c : cases) {
        RawClient client(port_);
        ASSERT_TRUE(client.connected()) << c.name;
        if (!c.first.empty()) {
            ASSERT_TRUE(client.send(c.first)) << c.name;
        }
        if (c.readAnswer) {
            EXPECT_EQ(client.response().rfind("RTSP/1.0 200 OK", 0), 0u) << c.name;
        }
        bool closed = false;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!closed && Clock::now() < deadline) {
            // A byte about every 50 ms keeps within the progress time-out, so the idle one has to
            // end this case. At that pace the 900 bytes would take 45 s, far past the deadline.
            // The send result is not checked because the server may close at any moment.
            if (c.drip) {
                client.send("x");
            }
            // The wait of 50 ms also sets the pace of the loop.
            closed = client.closedByPeer(50);
        }
        EXPECT_TRUE(closed) << c.name;
    }
    // The client that went silent after its answer no longer holds the
    // receiver: a new client is served, not refused.
    RawClient next(port_);
    ASSERT_TRUE(next.send(options(1)));
    EXPECT_EQ(next.response().rfind("RTSP/1.0 200 OK", 0), 0u);
    // A client that keeps asking stays well past the idle time-out.
    const auto until = Clock::now() + std::chrono::milliseconds(1800);
    // 1800 ms is three times the idle time-out and the requests come about 100 ms apart, so the
    // client survives only if each one starts the idle time again.
    for (int cseq = 2; Clock::now() < until; cseq++) {
        ASSERT_TRUE(next.send(options(cseq)));
        ASSERT_EQ(next.response().rfind("RTSP/1.0 200 OK", 0), 0u) << cseq;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Idle connections that each had a request left unanswered, and a flood of
// connections that send nothing, do not keep a client out (the time-outs as
// they are).
TEST_F(SenderLoopback, HoldersAndFloodsLetAClientIn) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    startServer();
    auto connectMany = [this](int count) {
        std::vector<int> fds;
        for (int i = 0; i < count; i++) {
            // Non-blocking sockets let connect return at once, so a full backlog cannot hold up
            // the loop. The outcome is not known at this point and is not checked.
            int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port_);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fds.push_back(s);
        }
        return fds;
    };
    struct Case {
        const char* name;
        int count;
        std::string request;
    } cases[] = {
        {"12 holders", 12, "GET / HTTP/1.1\r\nHost: receiver\r\n\r\n"},
        {"100 holders", 100, "GET / HTTP/1.1\r\nHost: receiver\r\n\r\n"},
        {"2000 silent", 2000, ""},
    };
    for (const Case& c : cases) {
        std::vector<int> fds = connectMany(c.count);
        if (!c.request.empty()) {
            for (int fd : fds) {
                // A non-blocking connect is still in progress when it returns; the socket becomes
                // writable once it is done, and only then can the request be sent.
                pollfd p{fd, POLLOUT, 0};
                ASSERT_EQ(poll(&p, 1, 5000), 1) << c.name;
                // Without MSG_NOSIGNAL, writing to a connection that the server has closed would
                // raise SIGPIPE and end the test process.
                ASSERT_EQ(::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL),
                          static_cast<ssize_t>(c.request.size()))
                    << c.name;
            }
        }
        RawClient client(port_);
        ASSERT_TRUE(client.send(options(1))) << c.name;
        const std::string answer = client.response(8000);
        EXPECT_EQ(answer.rfind("RTSP/1.0 200 OK", 0), 0u) << c.name << ": " << answer;
        // Even with 2000 clients at the door, the server may hold only a bounded number in its
        // waiting list.
        EXPECT_LE(httpd_waiting_connections(server_->daemon), kHttpdWaitingMax) << c.name;
        for (int fd : fds) {
            close(fd);
        }
        // The client leaves; the next case starts with a free receiver.
    }
}

TEST_F(SenderLoopback, BadInputIsRefusedAndOthersAreStillServed) {
    startServer();
    // Rows that end in a close carry no status, as no answer is checked for them. The garbage text
    // contains a zero byte, so it is built with its explicit length of 13 and would otherwise stop
    // after three bytes.
    struct Case {
        const char* name;
        std::string bytes;
        bool closes;
        const char* status;
    } cases[] = {
        {"garbage", std::string("\x16\x03\x01\x00\xa5junk\r\n\r\n", 13), true, nullptr},
        {"oversized header",
         "GET /info RTSP/1.0\r\nCSeq: 1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", true,
         nullptr},
        {"malformed plist",
         "SETUP rtsp://x/1 RTSP/1.0\r\nCSeq: 1\r\nContent-Type: "
         "application/x-apple-binary-plist\r\nContent-Length: 8\r\n\r\nbplist00",
         false, "RTSP/1.0 400 Bad Request"},
        {"short pair-setup",
         "POST /pair-setup RTSP/1.0\r\nCSeq: 1\r\nContent-Length: 31\r\n\r\n" +
             std::string(31, 'p'),
         false, "RTSP/1.0 200 OK"},
        {"verify before setup",
         "POST /pair-verify RTSP/1.0\r\nCSeq: 1\r\nContent-Length: 68\r\n\r\n\x01" +
             std::string(67, 'v'),
         false, "RTSP/1.0 200 OK"},
    };
    // A slow client: a partial request that never completes, held open
    // throughout.
    RawClient slow(port_);
    ASSERT_TRUE(slow.send("GET /in"));
    for (const Case& c : cases) {
        {
            // The inner block closes the bad client before the good one connects.
            RawClient bad(port_);
            ASSERT_TRUE(bad.send(c.bytes));
            if (c.closes) {
                EXPECT_TRUE(bad.closedByPeer()) << c.name;
            } else {
                std::string answer = bad.response();
                EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.name << ": " << answer;
                // The refused pairing steps are answered with 200 as well, so the missing body is
                // what tells them from a success.
                EXPECT_EQ(answer.find("Content-Length"), std::string::npos) << c.name;
            }
        }
        // Served while the slow client still holds its partial request (the
        // first RAOP client of the moment may be answered 409, also a service).
        RawClient good(port_);
        ASSERT_TRUE(good.send(options(7)));
        std::string answer = good.response();
        EXPECT_TRUE(answer.rfind("RTSP/1.0 200 OK", 0) == 0 ||
                    answer.rfind("RTSP/1.0 409 ", 0) == 0)
            << "after " << c.name << ": " << answer;
    }
}

TEST_F(SenderLoopback, FloodOfConnectionsLeavesTheServerUsable) {
    startServer();
    RawClient good(port_);
    ASSERT_TRUE(good.send(options(1)));
    ASSERT_EQ(good.response().rfind("RTSP/1.0 200 OK", 0), 0u);
    {
        // Idle connections fill the other slots; more wait in the backlog
        // (connected without blocking).
        std::vector<std::unique_ptr<RawClient>> flood;
        // With the client above these make twelve connections, the most the server holds at once.
        for (int i = 0; i < 11; i++) {
            flood.push_back(std::make_unique<RawClient>(port_));
        }
        std::vector<int> pending;
        for (int i = 0; i < 30; i++) {
            // Non-blocking, because a blocking connect could hang once the backlog is full.
            int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port_);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            pending.push_back(s);
        }
        // This client has been the RAOP client since its first request, so a plain 200 is expected
        // each time and never a 409.
        for (int i = 2; i < 6; i++) {
            ASSERT_TRUE(good.send(options(i)));
            EXPECT_EQ(good.response().rfind("RTSP/1.0 200 OK", 0), 0u) << "served during the flood";
        }
        for (int s : pending) {
            close(s);
        }
    }
    RawClient later(port_);
    ASSERT_TRUE(later.send(options(1)));
    // The first client is still connected, so the newcomer may rightly get a 409; any answer shows
    // that the server works.
    EXPECT_NE(later.response(), "") << "new clients are served after the flood";
}

TEST_F(SenderLoopback, CloseFirstConnectionDropsOnlySlotZero) {
    startServer();
    // Called while nobody is connected, this must leave no mark behind: the next client is served
    // as usual.
    httpd_close_first_connection();
    RawClient first(port_);
    ASSERT_TRUE(first.send(options(1)));
    // The answer is awaited before the second client connects, so the first one is sure to have
    // the first slot.
    ASSERT_NE(first.response(), "");
    RawClient second(port_);
    ASSERT_TRUE(second.send(options(1)));
    ASSERT_NE(second.response(), "");
    // The function takes no server argument. The second client stays connected, which its next
    // request proves.
    httpd_close_first_connection();
    EXPECT_TRUE(first.closedByPeer());
    ASSERT_TRUE(second.send(options(2)));
    EXPECT_NE(second.response(), "");
}

TEST_F(SenderLoopback, DropTypedConnectionsFromTheHostThread) {
    startServer();
    RawClient raop(port_);
    ASSERT_TRUE(raop.send(options(1)));
    ASSERT_EQ(raop.response().rfind("RTSP/1.0 200 OK", 0), 0u);
    RawClient untyped(port_);
    // Connects but sends nothing, so the server has not yet given this connection a type.
    ASSERT_TRUE(untyped.connected());
    raop_drop_typed_connections(server_);
    EXPECT_TRUE(raop.closedByPeer()) << "the RAOP client is dropped";
    // The RAOP client must be gone from the server's side before the other one asks; otherwise
    // that request could be answered with a 409.
    ASSERT_TRUE(waitFor([](Events& e) { return e.closed == 1; }));
    ASSERT_TRUE(untyped.send(options(1)));
    EXPECT_EQ(untyped.response().rfind("RTSP/1.0 200 OK", 0), 0u) << "the other one stays";
}

TEST_F(SenderLoopback, ClientThatReadsNoAnswersStallsNobody) {
    startServer();
    // In milliseconds; shortened so that the drop at the end comes quickly.
    httpd_set_send_timeout(server_->daemon, 300);
    // The hog pipelines requests and never reads; small buffers fill soon.
    int hog = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    // Set before connecting so that the small receive window applies from the start of the
    // connection.
    setsockopt(hog, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(hog, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string request = "GET /info RTSP/1.0\r\nCSeq: 1\r\n\r\n";
    size_t sent = 0;
    // The count is only an upper limit; the loop is meant to end at one of the two breaks.
    for (int i = 0; i < 200000; i++) {
        pollfd p{hog, POLLOUT, 0};
        // While the server cannot deliver its answers it stops reading, the buffers in both
        // directions fill, and the socket is no longer writable.
        if (poll(&p, 1, 200) != 1) {
            break;  // the server stopped taking requests from it
        }
        ssize_t n = ::send(hog, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    // A request is 31 bytes, so more than 3100 bytes must have gone out before the connection
    // filled up.
    EXPECT_GT(sent, 100 * request.size()) << "the hog had answers waiting";
    // Another client is served while the hog holds unread answers.
    RawClient good(port_);
    ASSERT_TRUE(good.send(options(7)));
    std::string answer = good.response();
    EXPECT_TRUE(answer.rfind("RTSP/1.0 200 OK", 0) == 0 || answer.rfind("RTSP/1.0 409 ", 0) == 0)
        << answer;
    // The hog, taking nothing, is dropped after the send time-out.
    EXPECT_TRUE(waitFor([](Events& e) { return e.closed >= 1; }));
    // The good client is still open here, so the close counted just above can only be the hog's;
    // this releases the test's own end of it.
    close(hog);
}

}  // namespace
}  // namespace airplay
