/*
 * Builds the real media, scripted encoders and network peers that publisher tests run against.
 * encodedClip() encodes a few seconds of H.264 and AAC once, and both fake encoders loop over
 * those shared bytes through their PacedSource, stamping rising times on each record. The
 * publisher's reports end up in a StateLog under its mutex, where tests wait on them. On the
 * network side, each server object picks its loopback port in its constructor, so addresses are
 * known before anything runs. nginx and stunnel are child processes that start() launches and then
 * polls by connecting, while the notice receiver listens from construction on its own thread.
 */
#include "livestream/publisher/tests/support/PublishTestSupport.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include "livestream/publisher/rtmp/PublishLoop.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace livestream {

namespace testing {

namespace {

using Clock = std::chrono::steady_clock;

// Makes an owned copy, because libavcodec reuses or frees a packet's buffer once the packet is
// unreferenced.
std::vector<std::uint8_t> bytesOf(const std::uint8_t* data, int size) {
    return std::vector<std::uint8_t>(data, data + size);
}

// Encodes 60 moving pictures, two seconds at 30 fps. With a key frame every 15 pictures they fall
// at 0, 15, 30 and 45, and since 60 is a multiple of 15 the loop in FakeVideoEncoder keeps the
// same spacing when it wraps to picture 0.
void encodeVideo(EncodedClip& clip) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = clip.width;
    context->height = clip.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, 30};
    context->framerate = AVRational{30, 1};
    context->gop_size = 15;
    // Without B-frames, packets come out in display order, which is what lets
    // FakeVideoEncoder::start() use one tick value for both pts and dts.
    context->max_b_frames = 0;
    context->bit_rate = 400000;
    // Puts the parameter sets into extradata instead of into the stream. The encoder fills
    // extradata while opening, so the copy below has to follow avcodec_open2().
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    // Equal minimum and maximum intervals, with scene-cut detection off, keep x264 from placing
    // key frames anywhere but on the 15-picture grid.
    av_opt_set(context->priv_data, "x264-params", "keyint=15:min-keyint=15:scenecut=0", 0);
    avcodec_open2(context, codec, nullptr);
    clip.videoExtradata = bytesOf(context->extradata, context->extradata_size);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = clip.width;
    frame->height = clip.height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    // Takes packets until the encoder reports that it needs more input or has ended. The data is
    // copied before the unref, and video and videoKey grow together so that one index serves both.
    const auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            clip.video.push_back(bytesOf(packet->data, packet->size));
            clip.videoKey.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
            av_packet_unref(packet);
        }
    };
    for (int i = 0; i < 60; ++i) {
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before the pixels are overwritten.
        av_frame_make_writable(frame);
        for (int y = 0; y < clip.height; ++y) {
            for (int x = 0; x < clip.width; ++x) {
                // Rows are linesize apart, which can be more than the width. The diagonal ramp
                // shifts by 4 per picture and wraps at 256: x=10, y=20 in picture 59 gives 266,
                // stored as 10.
                frame->data[0][y * frame->linesize[0] + x] =
                    static_cast<std::uint8_t>((x + y + i * 4) & 0xff);
            }
        }
        // 4:2:0 chroma planes have half the width and half the height. The first plane's value
        // runs from 100 to 159, so it stays within a byte.
        for (int y = 0; y < clip.height / 2; ++y) {
            std::memset(frame->data[1] + y * frame->linesize[1], 100 + i, clip.width / 2);
            std::memset(frame->data[2] + y * frame->linesize[2], 150, clip.width / 2);
        }
        frame->pts = i;
        avcodec_send_frame(context, frame);
        drain();
    }
    // A null frame tells the encoder that input has ended, so the drain that follows also collects
    // any pictures it was holding back.
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
}

// Encodes a quiet 1 kHz stereo tone from 100 frames of input, following the same open, copy
// extradata, send and drain order as encodeVideo().
void encodeAudio(EncodedClip& clip) {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = 48000;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, 2);
    context->bit_rate = 128000;
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    context->time_base = AVRational{1, 48000};
    avcodec_open2(context, codec, nullptr);
    clip.audioExtradata = bytesOf(context->extradata, context->extradata_size);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLTP;
    // The encoder sets frame_size when it opens, so this can only be read after avcodec_open2().
    frame->nb_samples = context->frame_size;
    frame->sample_rate = 48000;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    const auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            clip.audio.push_back(bytesOf(packet->data, packet->size));
            av_packet_unref(packet);
        }
    };
    std::int64_t sample = 0;
    for (int i = 0; i < 100; ++i) {
        av_frame_make_writable(frame);
        // FLTP is planar: each channel has its own plane, and both get the same tone.
        for (int c = 0; c < 2; ++c) {
            auto* samples = reinterpret_cast<float*>(frame->data[c]);
            for (int n = 0; n < frame->nb_samples; ++n) {
                // The phase comes from the running sample count, not from n alone. One period is
                // 48 samples, and a 1024-sample frame is not a whole number of periods, so
                // restarting at zero would put a jump at every frame border.
                samples[n] =
                    0.1f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 *
                                                       static_cast<double>(sample + n) / 48000.0));
            }
        }
        // The time base is 1/48000 s, so the pts is simply the number of samples sent before this
        // frame.
        frame->pts = sample;
        sample += frame->nb_samples;
        avcodec_send_frame(context, frame);
        drain();
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
}

// Replaces the extradata in p. The old buffer is freed first, and the new one comes from FFmpeg's
// allocator because the parameters own it and FFmpeg will free it. The zeroed padding past the end
// is required by FFmpeg's bitstream readers and is not counted in extradata_size.
void fillParameters(AVCodecParameters* p, AVMediaType type, AVCodecID id,
                    const std::vector<std::uint8_t>& extradata) {
    p->codec_type = type;
    p->codec_id = id;
    av_freep(&p->extradata);
    p->extradata =
        static_cast<std::uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(p->extradata, extradata.data(), extradata.size());
    p->extradata_size = static_cast<int>(extradata.size());
}

}  // namespace

// The static is initialised on the first call, and C++ makes concurrent first callers wait for it.
// The clip is constant afterwards and lives until the program exits, so pacing threads can read it
// without a lock.
const EncodedClip& encodedClip() {
    static const EncodedClip clip = [] {
        EncodedClip made;
        encodeVideo(made);
        encodeAudio(made);
        return made;
    }();
    return clip;
}

// ---- FakeVideoEncoder ----

void FakeVideoEncoder::start(std::uint64_t requestId) {
    // Fetching the clip here gets a slow first encode done before PacedSource starts its clock;
    // otherwise the first records would be late.
    const EncodedClip& clip = encodedClip();
    requestId_ = requestId;
    // This maker runs on the pacing thread without PacedSource's lock held. The request id and
    // generation are atomics read anew for each record, so a change made by a test shows up in
    // records made after it.
    source_.start([this, &clip](std::int64_t tick, Packet& record, std::chrono::microseconds* due) {
        // The picture index wraps while the tick keeps rising: tick 60 sends picture 0 again with
        // pts 60. Multiplying before dividing keeps the due time from drifting: tick 1 is due at
        // 33333 µs and tick 3 at exactly 100000 µs.
        const std::size_t index = static_cast<std::size_t>(tick) % clip.video.size();
        *due = std::chrono::microseconds(tick * 1000000 / 30);
        record.data = std::make_shared<const std::vector<std::uint8_t>>(clip.video[index]);
        record.pts = tick;
        record.dts = tick;
        record.duration = 1;
        record.keyFrame = clip.videoKey[index];
        record.encoderGeneration = generation_.load();
        record.requestId = requestId_.load();
        // The maker never ends the output, so waitFinished() on this source returns only after a
        // stop.
        return true;
    });
}

// Counts every request, including those refused or made while halted. Accepting one does not alter
// the stream: the next key frame is the clip's own, at most 15 pictures away.
bool FakeVideoEncoder::requestKeyFrame() {
    ++keyFrameRequests_;
    return isRunning() && !refuseKeyFrames_.load();
}

// Fails on a null target or a halted encoder and leaves the parameters untouched. The values have
// to match those used in encodeVideo().
bool FakeVideoEncoder::copyCodecParameters(AVCodecParameters* parameters) const {
    if (parameters == nullptr || !isRunning()) {
        return false;
    }
    const EncodedClip& clip = encodedClip();
    fillParameters(parameters, AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_H264, clip.videoExtradata);
    parameters->width = clip.width;
    parameters->height = clip.height;
    parameters->format = AV_PIX_FMT_YUV420P;
    return true;
}

// ---- FakeAudioEncoder ----

void FakeAudioEncoder::start() {
    const EncodedClip& clip = encodedClip();
    // The clip is captured by reference, which holds because it is a static. Frame 1 is due at
    // 21333 µs and frame 3 at 64000 µs, again multiplied before dividing.
    source_.start([&clip](std::int64_t index, Packet& record, std::chrono::microseconds* due) {
        *due = std::chrono::microseconds(index * 1024 * 1000000 / 48000);
        // Wraps at the number of packets the encoder delivered, which need not equal the number of
        // frames sent to it.
        record.data = std::make_shared<const std::vector<std::uint8_t>>(
            clip.audio[static_cast<std::size_t>(index) % clip.audio.size()]);
        // Times are in samples, not in milliseconds: frame 3 has pts 3072, which is 64 ms at 48
        // kHz.
        record.pts = index * 1024;
        record.dts = index * 1024;
        record.duration = 1024;
        return true;
    });
}

// Has the same refusals as the video encoder. The rate, layout and sample format repeat the
// settings of encodeAudio().
bool FakeAudioEncoder::copyCodecParameters(AVCodecParameters* parameters) const {
    if (parameters == nullptr || !isRunning()) {
        return false;
    }
    fillParameters(parameters, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_AAC, encodedClip().audioExtradata);
    parameters->sample_rate = 48000;
    av_channel_layout_default(&parameters->ch_layout, 2);
    parameters->format = AV_SAMPLE_FMT_FLTP;
    parameters->frame_size = 1024;
    return true;
}

// ---- StateLog ----

LocalMediaRtmpPublisher::StateCallback StateLog::callback() {
    // The returned callback holds a bare pointer to this log, so the log must outlive the run that
    // reports to it. It may be called from any thread.
    return [this](LocalMediaRtmpPublisher::State state, const std::string& message) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            entries_.push_back({state, message});
        }
        changed_.notify_all();
    };
}

// Returns a snapshot, so count() and dump() can walk it without holding the lock while reports
// keep arriving.
std::vector<StateLog::Entry> StateLog::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

// An empty fragment matches every message; otherwise the message has to contain it.
int StateLog::count(LocalMediaRtmpPublisher::State state, const std::string& fragment) const {
    int n = 0;
    for (const Entry& entry : entries()) {
        if (entry.state == state &&
            (fragment.empty() || entry.message.find(fragment) != std::string::npos)) {
            ++n;
        }
    }
    return n;
}

// Entries that arrived before the call count too, so a report cannot be missed by waiting late.
// Returns false if fewer than the wanted number are there after boundMs.
bool StateLog::waitFor(LocalMediaRtmpPublisher::State state, const std::string& fragment,
                       int wanted, int boundMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts over entries_ directly: the mutex is already held here, and calling count() would
    // lock it a second time and deadlock.
    return changed_.wait_for(lock, std::chrono::milliseconds(boundMs), [&] {
        int n = 0;
        for (const Entry& entry : entries_) {
            if (entry.state == state &&
                (fragment.empty() || entry.message.find(fragment) != std::string::npos)) {
                ++n;
            }
        }
        return n >= wanted;
    });
}

std::string StateLog::dump() const {
    std::ostringstream out;
    for (const Entry& entry : entries()) {
        out << LocalMediaRtmpPublisher::stateName(entry.state) << ": " << entry.message << '\n';
    }
    return out.str();
}

// ---- TestPublisher ----

TestPublisher::TestPublisher() : publisher_(PublisherTestAccess::create()) {
}

// Ends the run while the publisher still exists. The loop refers to the fakes and the log, so a
// test should declare those before its TestPublisher, which makes them be destroyed after it.
TestPublisher::~TestPublisher() {
    publisher_->stop();
}

// ---- Network peers ----

std::uint16_t freeTcpPort() {
    // Binding to port 0 makes the kernel choose a free port, which getsockname() then reads back.
    // The socket is closed before returning so that a server can bind the port itself. Returns 0
    // if the bind fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Makes one real connection and closes it at once without sending anything, so the server under
// test sees a short, empty connection for each successful probe.
bool tcpPortAccepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

namespace {

// Checks the condition before the deadline, so it is tested at least once even with a bound of 0.
// The time the condition itself takes is not cut short.
template <typename Condition>
bool waitUntil(Condition condition, int boundMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The stream closes on return, before the callers go on to launch the program that reads the file.
bool writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return static_cast<bool>(out);
}

// True only for a program that started, ended within 60 seconds without crashing and returned 0.
// The exit code means something only after a normal exit, hence the order of the checks.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace

HttpNoticeReceiver::HttpNoticeReceiver() {
    // Close-on-exec keeps nginx, stunnel and openssl, started later by the same test, from
    // inheriting the listening socket.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 16);
    // The thread starts last because run() uses the listener. Connections can already queue from
    // listen() onwards, so port() is usable as soon as the constructor returns.
    thread_ = std::thread([this] { run(); });
}

HttpNoticeReceiver::~HttpNoticeReceiver() {
    // The flag is set first, so that when shutdown() wakes the blocked accept() with an error, the
    // loop sees it and ends. The descriptor is closed only after the join, so the thread never
    // uses a closed or reused one.
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

// Serves one connection at a time: reads a request, stores its body, replies and closes.
void HttpNoticeReceiver::run() {
    while (!stop_) {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        std::string request;
        char buffer[4096];
        // The full request size, unknown until the blank line after the headers has arrived.
        // Headers ending at offset 100 with a 30-byte body give 100 + 4 + 30 = 134.
        std::size_t wanted = std::string::npos;
        while (true) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            // The peer closed or the read failed; whatever has arrived so far is still stored
            // below.
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(n));
            const std::size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos && wanted == std::string::npos) {
                std::size_t length = 0;
                const std::size_t at = request.find("Content-Length:");
                // Only a match inside the headers counts, not the same text in a body. The 15
                // skips the header's name and colon, and stoul() passes over the space and stops
                // at the line end. Without the header the body length is taken as 0.
                if (at != std::string::npos && at < end) {
                    length = std::stoul(request.substr(at + 15));
                }
                wanted = end + 4 + length;
            }
            if (wanted != std::string::npos && request.size() >= wanted) {
                break;
            }
        }
        const std::size_t end = request.find("\r\n\r\n");
        {
            // Stored before the reply goes out, so once nginx has its 200 the notice can already
            // be found by waitForBody(). If no blank line came, the raw text is kept instead of a
            // body.
            std::lock_guard<std::mutex> lock(mutex_);
            bodies_.push_back(end == std::string::npos ? request : request.substr(end + 4));
        }
        // The size less one leaves out the terminating zero, and MSG_NOSIGNAL keeps a peer that
        // has already gone from raising SIGPIPE in the test process.
        static const char kReply[] =
            "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(client, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
        ::close(client);
    }
}

std::vector<std::string> HttpNoticeReceiver::bodies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_;
}

// Polls copies of the list, so the receiver thread is held up only while a copy is made. Bodies
// received before the call count as well.
bool HttpNoticeReceiver::waitForBody(const std::string& fragment, int boundMs) const {
    return waitUntil(
        [&] {
            for (const std::string& body : bodies()) {
                if (body.find(fragment) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        boundMs);
}

// Port and configuration are fixed here, not in start(), so a test can stop nginx and start it
// again at the same URL, with earlier recordings still in place.
NginxRtmpServer::NginxRtmpServer(const std::string& workFolder, std::uint16_t noticePort)
    : folder_(workFolder + "/nginx"), port_(freeTcpPort()), noticePort_(noticePort) {
    QDir().mkpath(QString::fromStdString(folder_ + "/rec"));
    QDir().mkpath(QString::fromStdString(folder_ + "/logs"));
    std::ostringstream conf;
    // Running in the foreground without a master process leaves a single process, the one QProcess
    // started, so terminating it ends the whole server. record_unique gives each publish its own
    // file instead of reusing one name.
    conf << "load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
         << "daemon off;\nmaster_process off;\n"
         << "error_log " << folder_ << "/logs/error.log info;\n"
         << "pid " << folder_ << "/nginx.pid;\n"
         << "events { worker_connections 64; }\n"
         << "rtmp { server { listen 127.0.0.1:" << port_ << ";\n"
         << "  application live { live on; record all; record_unique on;\n"
         << "    record_path " << folder_ << "/rec;\n";
    // A notice port of 0 leaves on_publish out, and nginx then accepts publishes without asking.
    if (noticePort_ != 0) {
        conf << "    on_publish http://127.0.0.1:" << noticePort_ << "/on_publish;\n";
    }
    conf << "  } } }\n";
    writeFile(folder_ + "/nginx.conf", conf.str());
}

NginxRtmpServer::~NginxRtmpServer() {
    stop();
}

bool NginxRtmpServer::start() {
    stop();
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral("/usr/sbin/nginx"),
                    {"-p", QString::fromStdString(folder_), "-c",
                     QString::fromStdString(folder_ + "/nginx.conf"), "-e",
                     QString::fromStdString(folder_ + "/logs/error.log")});
    // A started process may not be listening yet, so the port is then polled for up to 20 seconds.
    if (!process_->waitForStarted(10000)) {
        return false;
    }
    return waitUntil(
               [&] { return tcpPortAccepts(port_) || process_->state() != QProcess::Running; },
               20000) &&
           process_->state() == QProcess::Running;
}

// Asks nginx to end and kills it only if it is still there after 10 seconds. Does nothing when no
// process exists, which lets start() and the destructor call it freely.
void NginxRtmpServer::stop() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(10000);
        }
    }
    process_.reset();
}

// Ends at the application name; the stream key is passed to the publisher separately.
std::string NginxRtmpServer::url() const {
    return "rtmp://127.0.0.1:" + std::to_string(port_) + "/live";
}

std::string NginxRtmpServer::recordFolder() const {
    return folder_ + "/rec";
}

// Returns full paths sorted by file name, or an empty list if nothing has been recorded.
std::vector<std::string> NginxRtmpServer::recordings() const {
    std::vector<std::string> files;
    const QDir dir(QString::fromStdString(recordFolder()));
    for (const QString& name : dir.entryList({"*.flv"}, QDir::Files, QDir::Name)) {
        files.push_back(dir.filePath(name).toStdString());
    }
    return files;
}

// Gives an empty string when nginx has not written a log, since reading an unopened QFile yields
// no data.
std::string NginxRtmpServer::errorLog() const {
    QFile file(QString::fromStdString(folder_ + "/logs/error.log"));
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

TlsFront::TlsFront(const std::string& workFolder, std::uint16_t targetPort)
    : folder_(workFolder + "/tls"), targetPort_(targetPort), port_(freeTcpPort()) {
    QDir().mkpath(QString::fromStdString(folder_));
}

TlsFront::~TlsFront() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(10000);
        }
    }
}

// The path is known at once, but the file exists only after start() has generated it.
std::string TlsFront::trustedCa() const {
    return folder_ + "/ca.pem";
}

// This CA did not sign the server certificate, so a client that trusts only this one must reject
// the connection.
std::string TlsFront::otherCa() const {
    return folder_ + "/other-ca.pem";
}

bool TlsFront::start() {
    const QString dir = QString::fromStdString(folder_);
    const auto f = [&](const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); };
    const QString openssl = QStringLiteral("openssl");
    // The certificate names only the host localhost, so a client that checks host names has to
    // connect by that name and not by 127.0.0.1.
    writeFile(folder_ + "/server.ext",
              "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    // The order matters: the CA and the server's signing request must exist before the last
    // command signs one with the other. The first command to fail stops the chain.
    const bool made =
        run(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                      "/CN=Ozracast Test CA", "-keyout", f("ca.key"), "-out", f("ca.pem")}) &&
        run(openssl,
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=Unrelated Test CA", "-keyout", f("other-ca.key"), "-out", f("other-ca.pem")}) &&
        run(openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
                      f("server.key"), "-out", f("server.csr")}) &&
        run(openssl, {"x509", "-req", "-in", f("server.csr"), "-CA", f("ca.pem"), "-CAkey",
                      f("ca.key"), "-CAcreateserial", "-days", "2", "-extfile", f("server.ext"),
                      "-out", f("server.pem")});
    if (!made) {
        return false;
    }
    std::ostringstream conf;
    // Foreground mode keeps stunnel as the child QProcess controls, and the empty pid setting
    // means no pid file is written.
    conf << "foreground = yes\npid =\ndebug = 3\n"
         << "output = " << folder_ << "/stunnel.log\n"
         << "[rtmps]\naccept = 127.0.0.1:" << port_ << "\nconnect = 127.0.0.1:" << targetPort_
         << "\ncert = " << folder_ << "/server.pem\nkey = " << folder_ << "/server.key\n";
    writeFile(folder_ + "/stunnel.conf", conf.str());
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral("stunnel4"), {f("stunnel.conf")});
    if (!process_->waitForStarted(10000)) {
        return false;
    }
    return waitUntil(
               [&] { return tcpPortAccepts(port_) || process_->state() != QProcess::Running; },
               20000) &&
           process_->state() == QProcess::Running;
}

// Returns an empty list for a file that is missing, too short or without the FLV signature. The 13
// bytes are the 9-byte header and the 4-byte size field before the first tag.
std::vector<FlvTag> readFlvTags(const std::string& path) {
    std::vector<FlvTag> tags;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (bytes.size() < 13 || bytes[0] != 'F' || bytes[1] != 'L' || bytes[2] != 'V') {
        return tags;
    }
    // Header bytes 5 to 8 hold the header's length in big-endian order: normally 9, so the first
    // tag starts at 13.
    std::size_t at =
        (static_cast<std::size_t>(bytes[5]) << 24 | bytes[6] << 16 | bytes[7] << 8 | bytes[8]) + 4;
    while (at + 11 <= bytes.size()) {
        FlvTag tag;
        tag.type = bytes[at] & 0x1f;
        const std::size_t size =
            static_cast<std::size_t>(bytes[at + 1]) << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        // The low 24 bits come first and the fourth byte holds the top 8. Bytes 00 01 2C 01 are
        // 300 + 16777216 = 16777516 ms.
        tag.timestampMs = static_cast<std::int64_t>(bytes[at + 4]) << 16 | bytes[at + 5] << 8 |
                          bytes[at + 6] | static_cast<std::int64_t>(bytes[at + 7]) << 24;
        // A tag cut off at the end of the file, as in a recording still being written, is dropped
        // and the complete tags before it are kept.
        if (at + 11 + size > bytes.size()) {
            break;
        }
        // The high half of the first payload byte is the frame type, so 0x17 is a key frame and
        // 0x27 is not. Other tags keep the default packet type of -1.
        if (tag.type == 9 && size >= 2) {
            tag.keyFrame = (bytes[at + 11] >> 4) == 1;
            tag.avcPacketType = bytes[at + 12];
        }
        tags.push_back(tag);
        // Steps over the tag header, the payload and the trailing 4-byte size field: a 20-byte
        // payload advances 35 bytes.
        at += 11 + size + 4;
    }
    return tags;
}

}  // namespace testing
}  // namespace livestream
