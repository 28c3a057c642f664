/*
 * One pass of the outer loop is one FLV session: open it, ask the encoder for a key frame, wait
 * for the first packet of each stream, then write until a stop, a failed write, a stopped
 * component or a new codec generation ends it. The code after the inner loop picks what follows:
 * the end of the run, an immediate rebuild, or a delayed retry. Only deliveredOnce and
 * reconnectAttempt carry over from session to session; packet positions, time base and gap state
 * start afresh. Each return goes through endIdle or fail, which wipe the joined address and then
 * finish the run.
 */
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "livestream/encoders/common/EncodedPacketSignal.h"
#include "livestream/publisher/SecretWipe.h"
#include "livestream/publisher/rtmp/LocalMediaRtmpPublisher.h"
#include "livestream/publisher/rtmp/RtmpFlvSession.h"

// The body of the publish thread: for one run it opens FLV sessions, waits
// for a usable start (a key frame of the run's own push and an audio
// packet), interleaves H.264 and AAC by time (a stream is held only while it
// runs more than 250 ms ahead of the other and the other's encoder runs),
// and after a lost or refused connection reconnects, rebuilds or gives up.
//
// One routine serves every source: `kDevice` adds the device encoders'
// readiness, generations (a re-opened codec rebuilds the session at once,
// which is no reconnect attempt) and push request ids. The components are
// template parameters so that tests can drive the loop with scripted
// encoders; the program instantiates it with the real singletons.
//
// While publishing, one pass looks at both encoder queues without waiting and
// sleeps only when it neither took nor wrote anything: once, on the
// encoders' shared wake-up (EncodedPacketSignal), which a packet on either
// queue, a stopping encoder or capture, or stop() ends at once.
//
// Threads: runs on the publish thread only; reads the publisher's flags
// between steps (every 10 ms while the first packets are awaited, after
// every wake-up while publishing, every 100 ms while the encoder gets
// ready); the only long wait is the reconnect delay, which stop() ends at
// once.
namespace livestream {

// Indexed by the number of attempts already used, so it needs at least kMaxReconnectAttempts
// entries. With three attempts used, entry 3 gives 8 s and the state text says attempt 4/8.
inline constexpr std::array<int, 8> kReconnectDelaysSeconds = {1, 2, 4, 8, 15, 15, 15, 15};
inline constexpr int kMaxReconnectAttempts = 8;
// Example: with the last audio written at 1,000,000 us, a video packet at 1,250,000 us may still
// go out alone, while one at 1,250,001 us waits as long as the audio encoder runs.
inline constexpr std::int64_t kInterleaveSlackUs = 250000;
inline constexpr std::int64_t kPacketWaitMs = 10;
// While publishing, the one sleep on the encoders' shared wake-up: a packet
// on either queue, a stopping encoder or capture, and stop() end it at once;
// the limit only bounds a sleep that nothing ends.
inline constexpr std::int64_t kSharedWakeLimitMs = 100;
inline constexpr std::int64_t kReadyWaitMs = 100;
// Counted from the moment a session starts publishing and looked at only after a successful write,
// so a session that is open but writes nothing does not restart the counter.
inline constexpr auto kAttemptResetAfter = std::chrono::seconds(2);

// What one loop works with. `label` names the source in texts ("Apple-WiFi";
// empty for local media).
template <typename Video, typename Audio, typename Capture>
struct PublishChain {
    // The three components are held by reference and must outlive the loop.
    Video& video;
    Audio& audio;
    Capture& capture;
    std::string label;
    std::function<std::string()> stoppedMessage;
};

// Blocks until the run is over. The kDevice parts are compiled only for device sources, so a local
// media encoder type needs no readiness, generation or request id members, and requestId is not
// used for it.
template <bool kDevice, typename Video, typename Audio, typename Capture>
void runPublishLoop(LocalMediaRtmpPublisher& publisher, std::uint64_t requestId,
                    const PublishChain<Video, Audio, Capture>& chain) {
    using VideoPacket = typename Video::Packet;
    using AudioPacket = typename Audio::Packet;
    using Clock = std::chrono::steady_clock;

    // Carries its own trailing space, so a text begins "Apple-WiFi RTMP/RTMPS ..." for a device
    // and "RTMP/RTMPS ..." for local media.
    const std::string prefix = chain.label.empty() ? std::string() : chain.label + " ";
    WipedString publishUrl;
    {
        // The plain copies live only in this block and are wiped by hand as soon as the joined
        // form exists. Any further copy of the address or key made here needs its own wipe.
        std::string server;
        std::string key;
        publisher.copyEndpoint(&server, &key);
        std::string joined = LocalMediaRtmpPublisher::joinPublishUrl(server, key);
        publishUrl.value() = normalizeUrlScheme(joined);
        wipeString(joined);
        wipeString(server);
        wipeString(key);
    }
    const std::string caFile = publisher.tlsCaFile();
    // Wipes first, so the address is already gone when finishRun is called. The caller must return
    // straight afterwards.
    const auto endIdle = [&] {
        wipeString(publishUrl.value());
        publisher.finishRun(LocalMediaRtmpPublisher::Idle, {});
    };
    const auto fail = [&](const std::string& text) {
        wipeString(publishUrl.value());
        publisher.finishRun(LocalMediaRtmpPublisher::Failed, text);
    };
    const auto stopped = [&] { return publisher.stopRequested(); };
    const auto allRun = [&] {
        return chain.video.isRunning() && chain.audio.isRunning() && chain.capture.isRunning();
    };
    const auto reportRebuild = [&] {
        publisher.setState(LocalMediaRtmpPublisher::Reconnecting,
                           chain.label + " video resolution changed; rebuilding RTMP/FLV session");
    };
    const auto reconnectFailedText = [&](const std::string& reason) {
        return prefix + "RTMP/RTMPS reconnect failed after " +
               std::to_string(kMaxReconnectAttempts) + " attempts: " + reason;
    };
    // openSession calls these for every session, so a rebuilt session gets the parameters the
    // encoder has at that moment and not those of the first session.
    SessionCodecSources codecs;
    codecs.video = [&](AVCodecParameters* p) { return chain.video.copyCodecParameters(p); };
    codecs.audio = [&](AVCodecParameters* p) { return chain.audio.copyCodecParameters(p); };
    // Lets FFmpeg ask the publisher during a blocking network call whether to give up, which is
    // how an abort reaches a connect or write in progress.
    const SessionInterrupt interrupt{&LocalMediaRtmpPublisher::shouldAbortIo, &publisher};

    // Before the first session a device codec may still be opening. This wait has no overall
    // limit: it ends when the encoder is ready, when a stop is requested, or when the encoder
    // stops.
    if constexpr (kDevice) {
        for (;;) {
            if (stopped()) {
                return endIdle();
            }
            if (chain.video.isEncoderReady()) {
                break;
            }
            // The result is not needed, because the loop tests the stop flag, readiness and the
            // running state itself after each wait.
            chain.video.waitUntilReady(kReadyWaitMs);
            if (!chain.video.isRunning()) {
                return fail(chain.stoppedMessage());
            }
        }
        if (!chain.audio.isRunning() || !chain.capture.isRunning()) {
            return fail(chain.stoppedMessage());
        }
    }
    // Set by the first successful write of the run and never cleared. Until then a refused
    // connection or failed write ends the run at once, so a wrong address shows up immediately
    // instead of after all the retries.
    bool deliveredOnce = false;
    // Attempts used since the counter last restarted; also the index of the next delay.
    int reconnectAttempt = 0;

    for (;;) {  // one pass per session
        if (stopped()) {
            return endIdle();
        }
        if (!allRun()) {
            return fail(chain.stoppedMessage());
        }
        std::uint64_t sessionGeneration = 0;
        if constexpr (kDevice) {
            // The codec can be closed and re-opened between sessions, so readiness is awaited
            // again on each pass, not just at the start of the run.
            while (!stopped() && chain.video.isRunning() && !chain.video.isEncoderReady()) {
                chain.video.waitUntilReady(kReadyWaitMs);
            }
            if (stopped()) {
                return endIdle();
            }
            if (!chain.video.isRunning()) {
                return fail(chain.stoppedMessage());
            }
            // Remembered before connecting. Everything written to this session must come from this
            // generation, since the FLV header describes only that codec's parameters.
            sessionGeneration = static_cast<std::uint64_t>(chain.video.encoderGeneration());
            // Generation 0 is not accepted for a session; the pass starts over with the stop and
            // readiness checks.
            if (sessionGeneration == 0) {
                continue;
            }
        }
        // Compares the live generation with the one this session was opened for. It is constantly
        // false for local media, so the rebuild branches are never taken there.
        const auto generationMoved = [&] {
            if constexpr (kDevice) {
                return static_cast<std::uint64_t>(chain.video.encoderGeneration()) !=
                       sessionGeneration;
            } else {
                return false;
            }
        };

        RtmpFlvSession session;
        std::string errorText;
        if (!openSession(session, publishUrl.value(), interrupt, codecs, caFile, errorText)) {
            // A failed open can leave a partly built context in the session, so it is closed here
            // as well. The stop check comes next because an aborted connect also returns as a
            // failure and must end as Idle, not Failed.
            closeSession(session, false);
            if (stopped()) {
                return endIdle();
            }
            // Tested before the retry logic: a codec that re-opened during the connect leads to a
            // new session without a delay and without using up an attempt.
            if (generationMoved()) {
                reportRebuild();
                continue;
            }
            if (!deliveredOnce) {
                return fail(errorText);
            }
            if constexpr (kDevice) {
                if (!allRun()) {
                    return fail(chain.stoppedMessage());
                }
            }
            if (reconnectAttempt == kMaxReconnectAttempts) {
                return fail(reconnectFailedText(errorText));
            }
            // The delay is read before the count goes up: the first retry uses entry 0, waits 1 s
            // and is reported as 1/8.
            const int delay = kReconnectDelaysSeconds[static_cast<std::size_t>(reconnectAttempt)];
            ++reconnectAttempt;
            publisher.setState(LocalMediaRtmpPublisher::Reconnecting,
                               prefix + "RTMP/RTMPS reconnect attempt " +
                                   std::to_string(reconnectAttempt) + "/" +
                                   std::to_string(kMaxReconnectAttempts) + " will start in " +
                                   std::to_string(delay) + " seconds: " + errorText);
            if (publisher.sleepUnlessStopped(static_cast<std::int64_t>(delay) * 1000)) {
                return endIdle();
            }
            continue;
        }
        // Connecting can take seconds, and the codec may have re-opened meanwhile. The header just
        // written would then describe the old stream, so the session is dropped before any packet
        // goes out.
        if (generationMoved()) {
            closeSession(session, false);
            reportRebuild();
            continue;
        }

        // Both positions are read before the key frame is requested. Read afterwards, they could
        // already lie past the requested key frame, and the wait below would miss it.
        std::uint64_t videoSequence = chain.video.lastPacketSequence();
        std::uint64_t audioSequence = chain.audio.lastPacketSequence();
        // A refused request ends the run instead of starting a reconnect, since without a key
        // frame the new session has nothing it can begin with.
        if (!chain.video.requestKeyFrame()) {
            closeSession(session, false);
            return fail(kDevice ? "cannot request an " + chain.label + " reconnect key frame"
                                : std::string("cannot request an H.264 key frame for publishing"));
        }

        // The first key frame of this push, then the first sound.
        std::shared_ptr<VideoPacket> pendingVideo;
        std::shared_ptr<AudioPacket> pendingAudio;
        bool rebuild = false;
        while (!stopped() && !pendingVideo) {
            std::shared_ptr<VideoPacket> packet;
            // Packets that cannot open the stream are taken and dropped, and the position moves
            // with them. While packets keep coming, the component checks below are skipped.
            if (chain.video.waitForPacket(videoSequence, &packet, kPacketWaitMs) && packet) {
                videoSequence = packet->sequence;
                bool ours = true;
                if constexpr (kDevice) {
                    // Such a packet does not match the header already sent, so the session has to
                    // be rebuilt whether or not this is a key frame.
                    if (packet->encoderGeneration != sessionGeneration) {
                        rebuild = true;
                        break;
                    }
                    ours = packet->requestId == requestId;
                }
                if (ours && packet->keyFrame) {
                    pendingVideo = std::move(packet);
                }
                continue;
            }
            // The AAC encoder is not looked at here for a device source; the wait for the first
            // sound checks it.
            if constexpr (kDevice) {
                if (!chain.video.isRunning() || !chain.capture.isRunning()) {
                    errorText = chain.stoppedMessage();
                    break;
                }
                if (generationMoved()) {
                    rebuild = true;
                    break;
                }
            } else if (!allRun()) {
                errorText = chain.stoppedMessage();
                break;
            }
        }
        if (rebuild) {
            closeSession(session, false);
            reportRebuild();
            continue;
        }
        // The key frame stays in pendingVideo meanwhile. Nothing is written before both streams
        // have a packet, because the common time origin needs both times.
        while (errorText.empty() && !stopped() && !pendingAudio) {
            std::shared_ptr<AudioPacket> packet;
            if (chain.audio.waitForPacket(audioSequence, &packet, kPacketWaitMs) && packet) {
                audioSequence = packet->sequence;
                pendingAudio = std::move(packet);
                continue;
            }
            const bool running =
                kDevice ? chain.audio.isRunning() && chain.capture.isRunning() : allRun();
            if (!running) {
                errorText = chain.stoppedMessage();
            }
        }
        if (!errorText.empty()) {
            closeSession(session, false);
            return fail(errorText);
        }
        if (stopped()) {
            // The trailer is network output too, so it is written only while the stop still allows
            // writing; once an abort is requested, the connection is just closed.
            closeSession(session, !publisher.abortRequested());
            return endIdle();
        }

        const std::int64_t firstVideoUs = packetTimeUs(*pendingVideo);
        const std::int64_t firstAudioUs = packetTimeUs(*pendingAudio);
        // The earlier stream starts at zero and the other keeps its offset. Video at 5,000,000 us
        // and audio at 4,980,000 us give a base of 4,980,000, so audio starts at 0 and video at 20
        // ms.
        const std::int64_t baseUs = std::min(firstVideoUs, firstAudioUs);
        // Preset to the first packet times, so the interleave test has a reference before either
        // stream has been written.
        std::int64_t lastVideoUs = firstVideoUs;
        std::int64_t lastAudioUs = firstAudioUs;
        std::optional<std::int64_t> lastVideoDts;
        std::optional<std::int64_t> lastAudioDts;
        // Device sources get their decode times forced upwards by writeMediaPacket; a null keeper
        // turns that off for local media. The values are per session because each session counts
        // from its own base.
        std::optional<std::int64_t>* const videoDtsKeeper = kDevice ? &lastVideoDts : nullptr;
        std::optional<std::int64_t>* const audioDtsKeeper = kDevice ? &lastAudioDts : nullptr;
        // gapPending drops video until the next key frame; keyFrameRequested keeps further gaps
        // from repeating a request that was already accepted.
        bool gapPending = false;
        bool keyFrameRequested = false;
        bool generationChanged = false;
        // Taken after the first packets arrived, so connecting and waiting do not count towards
        // the 2 s.
        const Clock::time_point sessionStart = Clock::now();
        publisher.setState(LocalMediaRtmpPublisher::Publishing, {});

        EncodedPacketSignal& wake = EncodedPacketSignal::instance();
        bool lastWriteOk = true;
        while (!stopped() && lastWriteOk) {
            // Read before looking at the queues: a packet queued after the
            // look moves the count, so the sleep below returns at once.
            const std::uint64_t seen = wake.count();
            bool took = false;
            if constexpr (kDevice) {
                if (!allRun()) {
                    errorText = chain.stoppedMessage();
                    break;
                }
                if (generationMoved()) {
                    generationChanged = true;
                    break;
                }
            }
            // At most one packet per stream is held. While it is unwritten, the later ones stay in
            // the encoder's queue.
            if (!pendingVideo) {
                std::shared_ptr<VideoPacket> packet;
                if (chain.video.waitForPacket(videoSequence, &packet, 0) && packet) {
                    took = true;
                    // After sequence 41, a packet numbered 43 means 42 was lost. Position 0 is
                    // exempt, as there is no earlier packet to compare with.
                    const bool gap = videoSequence != 0 && packet->sequence != videoSequence + 1;
                    videoSequence = packet->sequence;
                    if constexpr (kDevice) {
                        if (packet->encoderGeneration != sessionGeneration) {
                            generationChanged = true;
                            break;
                        }
                        if (packet->requestId != requestId) {
                            continue;
                        }
                    }
                    if (gap) {
                        gapPending = true;
                        if (!keyFrameRequested) {
                            keyFrameRequested = chain.video.requestKeyFrame();
                        }
                    }
                    // Frames after a loss may refer to the missing one, so they are dropped until
                    // a key frame, which also clears both flags.
                    if (!gapPending || packet->keyFrame) {
                        gapPending = false;
                        keyFrameRequested = false;
                        pendingVideo = std::move(packet);
                    }
                }
            }
            // Audio needs no gap handling: each AAC packet goes out marked as a key packet, and a
            // lost one does not hold back those after it.
            if (!pendingAudio) {
                std::shared_ptr<AudioPacket> packet;
                if (chain.audio.waitForPacket(audioSequence, &packet, 0) && packet) {
                    took = true;
                    audioSequence = packet->sequence;
                    pendingAudio = std::move(packet);
                }
            }
            if (!pendingVideo && !pendingAudio) {
                // After a dropped packet the queue may hold more: no sleep.
                if (!took) {
                    wake.waitChange(seen, kSharedWakeLimitMs);
                }
                // Local media checks its components only once both pending slots are empty, so
                // packets still queued when a component stops can be written first.
                if constexpr (!kDevice) {
                    if (!allRun()) {
                        errorText = chain.stoppedMessage();
                        break;
                    }
                }
                continue;
            }
            // Marks an empty slot. The branches below never add to it or compare it, since each
            // one uses only the time of a packet that exists.
            constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
            const std::int64_t videoTimeUs = pendingVideo ? packetTimeUs(*pendingVideo) : kNone;
            const std::int64_t audioTimeUs = pendingAudio ? packetTimeUs(*pendingAudio) : kNone;
            bool writeAudio = false;
            bool writeVideo = false;
            // With one stream waiting, it is written unless it is too far ahead of a running
            // partner. A stopped partner never holds it back, which would otherwise stall the
            // loop. With both waiting, the earlier goes first, and video wins a tie.
            if (!pendingVideo) {
                writeAudio =
                    !(audioTimeUs > lastVideoUs + kInterleaveSlackUs && chain.video.isRunning());
            } else if (!pendingAudio) {
                writeVideo =
                    !(videoTimeUs > lastAudioUs + kInterleaveSlackUs && chain.audio.isRunning());
            } else if (audioTimeUs < videoTimeUs) {
                writeAudio = true;
            } else {
                writeVideo = true;
            }
            if (writeVideo) {
                lastWriteOk = writeMediaPacket(session.formatContext, session.videoStream,
                                               writableOf(*pendingVideo), baseUs,
                                               pendingVideo->keyFrame, &errorText, videoDtsKeeper);
                lastVideoUs = videoTimeUs;
                pendingVideo.reset();
            } else if (writeAudio) {
                lastWriteOk = writeMediaPacket(session.formatContext, session.audioStream,
                                               writableOf(*pendingAudio), baseUs, true, &errorText,
                                               audioDtsKeeper);
                lastAudioUs = audioTimeUs;
                pendingAudio.reset();
            } else {
                // Held back: wait for the other stream (or its encoder's end).
                if (!took) {
                    wake.waitChange(seen, kSharedWakeLimitMs);
                }
                continue;
            }
            // A failed write skips this, and the loop condition then ends the session with
            // errorText set.
            if (lastWriteOk) {
                deliveredOnce = true;
                // Example: after three used attempts, a session that publishes for 2 s sets the
                // count to 0, so the next loss waits 1 s again instead of 8 s.
                if (Clock::now() - sessionStart >= kAttemptResetAfter) {
                    reconnectAttempt = 0;
                }
            }
        }

        // Only an orderly stop writes the trailer. After a lost connection, a new generation or an
        // abort, the session is closed without it.
        if (stopped() && !publisher.abortRequested()) {
            closeSession(session, true);
            return endIdle();
        }
        closeSession(session, false);
        if (stopped()) {
            return endIdle();
        }
        if (generationChanged) {
            errorText.clear();
            reportRebuild();
            continue;
        }
        // On false the run has already been finished through fail, so the caller may only return.
        // A write error that was recorded takes precedence over the stopped-component text.
        const auto componentsCheck = [&]() -> bool {
            if (!allRun()) {
                fail(errorText.empty() ? chain.stoppedMessage() : errorText);
                return false;
            }
            return true;
        };
        if constexpr (kDevice) {
            if (!componentsCheck()) {
                return;
            }
            if (!deliveredOnce) {
                return fail(errorText);
            }
        } else {
            if (!deliveredOnce) {
                return fail(errorText);
            }
            if (!componentsCheck()) {
                return;
            }
        }
        // The count reaches this limit only if no session since the last restart of the counter
        // published for 2 s.
        if (reconnectAttempt >= kMaxReconnectAttempts) {
            return fail(reconnectFailedText(errorText));
        }
        const int delay = kReconnectDelaysSeconds[static_cast<std::size_t>(reconnectAttempt)];
        ++reconnectAttempt;
        publisher.setState(LocalMediaRtmpPublisher::Reconnecting,
                           prefix + "RTMP/RTMPS connection interrupted; reconnect attempt " +
                               std::to_string(reconnectAttempt) + "/" +
                               std::to_string(kMaxReconnectAttempts) + " will start in " +
                               std::to_string(delay) + " seconds: " + errorText);
        // A stop during the delay ends the run as Idle; otherwise the next pass checks the
        // components again before connecting.
        if (publisher.sleepUnlessStopped(static_cast<std::int64_t>(delay) * 1000)) {
            return endIdle();
        }
    }
}

}  // namespace livestream
