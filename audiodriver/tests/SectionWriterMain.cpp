// audiodriver_section_writer: a stand-in for the microphone library's writer
// in tests. It creates the shared audio section by the contract header and
// writes 10 ms blocks of a known signal in real time, following a schedule.
//
//   audiodriver_section_writer --source FILE.raw (s16le stereo 48 kHz)
//       [--direct] [--ms 500] --schedule write:1.5,close:1.5,idle:1,reset,write:2
//
// Schedule steps: write:S writes S seconds; close:S closes the section (active
// 0, unmapped) and waits S seconds; idle:S keeps the section open without
// writing; reset bumps the generation (readOffset = writeOffset). The signal
// position advances with real time in every step, so the output stays aligned
// with the source clock. Exit 0 when the schedule ran out.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/shm/SharedSection.h"
#include "vmic/AudioSectionFormat.h"

namespace {

using vmic::SharedAudioHeader;

// Plays a schedule of steps through one Writer, which owns the mapping of the shared section. The
// header words in that section are the state shared with the reader, and word() gives atomic
// access to these plain integers. main opens the section at the first write or idle step that
// finds it closed, then hands over 480 frames every 10 ms. resetRequest and readerLock coordinate
// resets, while generation and changeCounter mark what has changed.
std::atomic_ref<std::uint32_t> word(std::uint32_t& w) {
    return std::atomic_ref<std::uint32_t>(w);
}

// h_ and ring_ point into the mapping held by section_, and a null h_ means closed. After close()
// the same object can be opened again.
class Writer {
public:
    bool open(bool direct, int milliseconds) {
        const std::uint32_t ring = vmic::ringSizeForMilliseconds(milliseconds);
        auto opened =
            platform::SharedSection::createOrOpen(vmic::kMicSectionName, ring + vmic::kHeaderSize);
        if (opened.section == nullptr) {
            std::fprintf(stderr, "writer: cannot open the section (%u)\n", opened.error);
            return false;
        }
        section_ = std::move(opened.section);
        h_ = static_cast<SharedAudioHeader*>(section_->data());
        ring_ = reinterpret_cast<std::uint8_t*>(h_) + vmic::kHeaderSize;
        ringSize_ = ring;
        // The request is raised before the header is rewritten, and readerLock gets up to 1000
        // sleeps of 1 ms to fall to 0. The request stays up until the new header is complete.
        word(h_->resetRequest).store(1);
        for (int i = 0; i < 1000 && word(h_->readerLock).load() != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        h_->magic = vmic::kSectionMagic;
        h_->version = vmic::kSectionVersion;
        h_->headerSize = vmic::kHeaderSize;
        h_->totalSize = ring + vmic::kHeaderSize;
        h_->ringSize = ring;
        h_->sampleRate = vmic::kSampleRate;
        h_->channels = vmic::kChannels;
        h_->bitsPerSample = vmic::kBitsPerSample;
        h_->blockAlign = vmic::kBlockAlign;
        // generation is not in this list: it counts on from whatever the section holds, so opening
        // an existing section again gives a new value.
        for (std::uint32_t* w :
             {&h_->writeOffset, &h_->readOffset, &h_->filledBytes, &h_->active, &h_->droppedBytes,
              &h_->reserved, &h_->directMode, &h_->changeCounter}) {
            word(*w).store(0);
        }
        word(h_->statsRequest).store(vmic::kStatsRequestMagic);
        word(h_->directMode).store(direct ? 1 : 0);
        word(h_->generation).fetch_add(1);
        word(h_->changeCounter).fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // Set after the format, offsets and counters, so a reader that sees active as 1 finds them
        // filled in.
        word(h_->active).store(1);
        word(h_->resetRequest).store(0);
        return true;
    }

    // The header is updated before the unmapping because h_ points into the mapping. A second call
    // does nothing, so main can close at the end whatever the last step was.
    void close() {
        if (h_ == nullptr) {
            return;
        }
        word(h_->active).store(0);
        word(h_->changeCounter).fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        section_.reset();
        h_ = nullptr;
    }

    // Discards unread audio by moving readOffset up to writeOffset. If the reader holds its lock,
    // nothing is moved: resetRequest stays at 1 and the next write() tries again. The section must
    // be open.
    bool reset() {
        if (word(h_->readerLock).load() != 0) {
            word(h_->resetRequest).store(1);
            return false;
        }
        word(h_->filledBytes).store(0);
        word(h_->readOffset).store(word(h_->writeOffset).load());
        word(h_->generation).fetch_add(1);
        word(h_->changeCounter).fetch_add(1);
        word(h_->resetRequest).store(0);
        return true;
    }

    void write(const std::uint8_t* frames, std::uint32_t count) {
        if (h_ == nullptr) {
            return;
        }
        // A block that arrives while a reset is still pending is skipped whole and is not added to
        // droppedBytes.
        if (word(h_->resetRequest).load() == 1 && !reset()) {
            return;
        }
        std::uint32_t bytes = count * 4;
        // The fill level comes from shared memory; limiting it to the ring size keeps the
        // subtraction below from wrapping around.
        const std::uint32_t filled = std::min(word(h_->filledBytes).load(), ringSize_);
        const std::uint32_t free = ringSize_ - filled;
        // When the ring is too full, the end of the new block is dropped and the audio already
        // queued stays. With 1000 bytes free, a 1920-byte block stores 1000 and counts 920 as
        // dropped. The mask keeps the stored part to whole 4-byte frames.
        if (bytes > free) {
            word(h_->droppedBytes).fetch_add(bytes - free);
            bytes = free & ~3u;
        }
        std::uint32_t pos = word(h_->writeOffset).load();
        if (pos >= ringSize_) {
            pos = 0;
        }
        // Takes two copies when the block crosses the end of the ring. In a 96000-byte ring at
        // position 95040, 960 bytes go to the end and 960 to the start, leaving pos at 960.
        for (std::uint32_t done = 0; done < bytes;) {
            const std::uint32_t stretch = std::min(bytes - done, ringSize_ - pos);
            std::memcpy(ring_ + pos, frames + done, stretch);
            pos = (pos + stretch) % ringSize_;
            done += stretch;
        }
        // The samples must be in place before the offset and fill level announce them. filledBytes
        // is added to, not stored, so a change made to it since it was read above is kept.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        word(h_->writeOffset).store(pos);
        word(h_->filledBytes).fetch_add(bytes);
        word(h_->changeCounter).fetch_add(1);
    }

    bool isOpen() const { return h_ != nullptr; }

private:
    std::unique_ptr<platform::SharedSection> section_;
    SharedAudioHeader* h_ = nullptr;
    std::uint8_t* ring_ = nullptr;
    std::uint32_t ringSize_ = 0;
};

struct Step {
    std::string kind;
    double seconds = 0;
};

// "write:1.5,reset" becomes {write, 1.5} and {reset, 0}. Kinds are not checked here, and an item
// without a colon keeps 0 seconds.
std::vector<Step> parseSchedule(const std::string& text) {
    std::vector<Step> steps;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string item = text.substr(start, end - start);
        const std::size_t colon = item.find(':');
        Step step;
        step.kind = item.substr(0, colon);
        if (colon != std::string::npos) {
            step.seconds = std::atof(item.c_str() + colon + 1);
        }
        steps.push_back(step);
        start = end + 1;
    }
    return steps;
}

// Set by SIGTERM: the writer stops writing and closes its section, so the
// section does not outlive the test that ends it.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag, since little else is allowed in a signal handler; the loops in main poll it.
void onTerminate(int) {
    stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGTERM, onTerminate);
    std::string source;
    std::string schedule = "write:5";
    bool direct = false;
    int milliseconds = 500;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc) {
            source = argv[++i];
        } else if (arg == "--schedule" && i + 1 < argc) {
            schedule = argv[++i];
        } else if (arg == "--ms" && i + 1 < argc) {
            milliseconds = std::atoi(argv[++i]);
        } else if (arg == "--direct") {
            // An option that needs a value but comes last fails its own test above and ends as a
            // bad argument.
            direct = true;
        } else {
            std::fprintf(stderr, "writer: bad argument %s\n", arg.c_str());
            return 1;
        }
    }
    std::vector<std::uint8_t> signal;
    if (std::FILE* f = std::fopen(source.c_str(), "rb")) {
        std::uint8_t chunk[65536];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            signal.insert(signal.end(), chunk, chunk + n);
        }
        std::fclose(f);
    }
    if (signal.size() < 1920) {
        std::fprintf(stderr, "writer: no source signal\n");
        return 1;
    }
    const std::size_t totalFrames = signal.size() / 4;

    Writer writer;
    constexpr std::uint32_t kBlockFrames = 480;
    std::size_t frame = 0;  // source position, advances with real time
    auto next = std::chrono::steady_clock::now();
    for (const Step& step : parseSchedule(schedule)) {
        if (stopRequested != 0) {
            break;
        }
        // A reset takes no time of its own and is ignored while the section is closed.
        if (step.kind == "reset") {
            if (writer.isOpen()) {
                writer.reset();
            }
            continue;
        }
        if (step.kind == "close") {
            writer.close();
        } else if ((step.kind == "write" || step.kind == "idle") && !writer.isOpen()) {
            if (!writer.open(direct, milliseconds)) {
                return 2;
            }
        }
        // Rounds to the nearest block: 0.29 * 100 is slightly below 29 in floating point and would
        // be cut to 28 without the 0.5.
        const auto blocks = static_cast<int>(step.seconds * 100 + 0.5);
        for (int b = 0; b < blocks && stopRequested == 0; ++b) {
            if (step.kind == "write") {
                std::uint8_t block[kBlockFrames * 4];
                for (std::uint32_t i = 0; i < kBlockFrames; ++i) {
                    // The source repeats frame by frame, so a block may span its end: with 48000
                    // frames, a block at 47760 takes 240 frames from the end and 240 from the
                    // start.
                    std::memcpy(block + i * 4, &signal[((frame + i) % totalFrames) * 4], 4);
                }
                writer.write(block, kBlockFrames);
            }
            frame += kBlockFrames;
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }
    // Also reached after SIGTERM has ended the loops.
    writer.close();
    return 0;
}
