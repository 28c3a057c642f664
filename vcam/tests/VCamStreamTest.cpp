/*
 * Tests the camera's output pin inside the test process by comparing the bytes it delivers. A test
 * publishes a frame, setting or vacant image through the writer functions, or puts header words
 * straight into shared memory, and then fill() has the pin produce one sample for a chosen media
 * type. Most of them call fillBuffer directly, so no streaming thread is involved; the stop test
 * runs a real connection. Expected pictures come from slow per-pixel code or from flat grey values
 * that make a wrong byte obvious. Writer and reader sections are process-wide, so the fixture
 * closes them around each test.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dshow/CaptureSink.h"
#include "platform/dshow/MemoryAllocator.h"
#include "vcam/CameraSections.h"
#include "vcam/CameraWriter.h"
#include "vcam/VCam.h"
#include "vcam/VCamStream.h"
#include "vcam/VacantImage.h"
#include "vcam/tests/TestSupport.h"

namespace {

using namespace vcam;
namespace com = platform::com;
namespace dshow = platform::dshow;
using Field = CameraHeaderField;
using com::ComPtr;

// The filter and its pin, created in this process as a camera client would.
class VCamStreamTest : public vcamtest::IsolatedTest {
protected:
    void SetUp() override {
        // Must come first: it sets the environment that names the sections. The closes then drop
        // what an earlier test left open in this process, and initVcam creates the new sections
        // before memory_ is taken from them.
        IsolatedTest::SetUp();
        closeWriter();
        CameraSections::readerSide().close();
        resetVacantFallbackForTests();
        ASSERT_EQ(initVcam(), 0u);
        memory_ = *CameraSections::writerSide().memory();
    }
    void TearDown() override {
        // pin_ holds no reference of its own, so it is cleared before the filter that keeps the
        // pin alive is released. The base class removes the files last, after both sides are
        // closed.
        pin_ = nullptr;
        filter_.reset();
        closeWriter();
        CameraSections::readerSide().close();
        IsolatedTest::TearDown();
    }
    void createFilter() {
        com::HResult hr = com::kOk;
        filter_ = ComPtr<dshow::IBaseFilter>(
            static_cast<dshow::IBaseFilter*>(VCam::createInstance(nullptr, &hr)));
        ASSERT_EQ(hr, com::kOk);
        ComPtr<dshow::IPin> pin;
        ASSERT_EQ(filter_->pinAt(0, pin.put()), com::kOk);
        // The local pointer gives up its reference when this method returns. From then on pin_ is
        // valid only as long as filter_ is set.
        pin_ = dynamic_cast<VCamStream*>(pin.get());
        ASSERT_NE(pin_, nullptr);
    }
    // One sample filled by the pin for `type`.
    std::vector<std::uint8_t> fill(const dshow::MediaType& type, std::size_t extra = 0) {
        // Sets the type without calling checkMediaType, which lets a test install a type the pin
        // would refuse in a negotiation.
        EXPECT_EQ(pin_->setMediaType(&type), com::kOk);
        ComPtr<dshow::MemoryAllocator> allocator(dshow::MemoryAllocator::create());
        dshow::AllocatorProperties actual;
        // One buffer, with extra bytes beyond the picture if asked for, alignment 1 and no prefix.
        // The allocator hands out buffers only after commit, hence the order.
        allocator->setProperties({1, static_cast<std::int32_t>(type.lSampleSize + extra), 1, 0},
                                 &actual);
        allocator->commit();
        ComPtr<dshow::IMediaSample> sample;
        EXPECT_EQ(allocator->getBuffer(sample.put()), com::kOk);
        std::uint8_t* data = nullptr;
        sample->getPointer(&data);
        // Stale bytes that no filled sample may keep.
        std::memset(data, 0xAA, static_cast<std::size_t>(sample->getSize()));
        EXPECT_EQ(pin_->fillBuffer(sample.get()), com::kOk);
        // Copies the buffer's full size and not just the picture, so a caller can check the bytes
        // behind it too.
        return std::vector<std::uint8_t>(data, data + sample->getSize());
    }
    static dshow::MediaType typeFor(int w, int h, bool yuy2, bool vih2,
                                    std::int64_t interval = 10000) {
        // Intervals are in units of 100 ns, so the default of 10000 is 1 ms and keeps the pin's
        // pacing from slowing the tests.
        return VCamStream::buildMediaType(w, h, interval, yuy2, vih2);
    }

    // Null until SetUp replaces it with the writer's view. Tests use it to set header fields that
    // the writer functions would not write that way.
    CameraSharedMemory memory_{nullptr};
    ComPtr<dshow::IBaseFilter> filter_;
    VCamStream* pin_ = nullptr;
};

// Per-pixel reference of the display transform on packed NV12.
std::vector<std::uint8_t> referenceTransform(const std::vector<std::uint8_t>& src, int w, int h,
                                             bool mirror, bool flip, int turns, int* outW,
                                             int* outH) {
    // Transforms one plane: mirror, then flip, then the clockwise turns. The order counts, because
    // a mirror before a quarter turn gives another picture than one after it. With two bytes per
    // pixel a U and V pair moves as one unit.
    auto plane = [](const std::uint8_t* p, int pw, int ph, int bytesPerPixel, bool m, bool f, int q,
                    int* rw, int* rh) {
        std::vector<std::uint8_t> cur(p, p + static_cast<std::size_t>(pw) * ph * bytesPerPixel);
        int cw = pw;
        int ch = ph;
        auto at = [&](std::vector<std::uint8_t>& v, int stride, int x, int y) {
            // The stride is in pixels and scaled to bytes here, so the same code serves luma and
            // chroma.
            return &v[(static_cast<std::size_t>(y) * stride + x) * bytesPerPixel];
        };
        std::vector<std::uint8_t> next(cur.size());
        if (m) {
            for (int y = 0; y < ch; ++y) {
                for (int x = 0; x < cw; ++x) {
                    // Column 0 of a 64 pixel row goes to column 63.
                    std::memcpy(at(next, cw, cw - 1 - x, y), at(cur, cw, x, y), bytesPerPixel);
                }
            }
            cur.swap(next);
        }
        if (f) {
            for (int y = 0; y < ch; ++y) {
                for (int x = 0; x < cw; ++x) {
                    std::memcpy(at(next, cw, x, ch - 1 - y), at(cur, cw, x, y), bytesPerPixel);
                }
            }
            cur.swap(next);
        }
        for (int t = 0; t < q; ++t) {
            // Clockwise: (x, y) goes to column ch - 1 - y, row x.
            for (int y = 0; y < ch; ++y) {
                for (int x = 0; x < cw; ++x) {
                    // The turned picture is ch pixels wide, so next is addressed with that stride.
                    // In a 64 x 32 picture the top left pixel goes to column 31, row 0, and the
                    // top right one to column 31, row 63.
                    std::memcpy(at(next, ch, ch - 1 - y, x), at(cur, cw, x, y), bytesPerPixel);
                }
            }
            cur.swap(next);
            // Width and height change places after each turn, so the next turn starts from the
            // right shape.
            std::swap(cw, ch);
        }
        *rw = cw;
        *rh = ch;
        return cur;
    };
    int yw = 0;
    int yh = 0;
    int cw = 0;
    int ch = 0;
    auto y = plane(src.data(), w, h, 1, mirror, flip, turns, &yw, &yh);
    // Chroma is a plane of half the width and height with pairs as pixels: 32 x 16 pairs, or 1024
    // bytes, for a 64 x 32 frame. Both dimensions have to be even.
    auto uv = plane(src.data() + static_cast<std::size_t>(w) * h, w / 2, h / 2, 2, mirror, flip,
                    turns, &cw, &ch);
    *outW = yw;
    *outH = yh;
    y.insert(y.end(), uv.begin(), uv.end());
    return y;
}

std::vector<std::uint8_t> nv12ToYuy2Reference(const std::vector<std::uint8_t>& nv12, int w, int h) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 2);
    const std::uint8_t* uv = nv12.data() + static_cast<std::size_t>(w) * h;
    for (int y = 0; y < h; ++y) {
        // Two pixels share four bytes in the order Y, U, Y, V.
        for (int x = 0; x < w; x += 2) {
            std::uint8_t* px = &out[(static_cast<std::size_t>(y) * w + x) * 2];
            // Two luma rows use the same chroma row, without interpolation. As x is even, it is
            // also the offset of the U byte: pixel 2 in row 3 takes its pair from chroma row 1,
            // bytes 2 and 3.
            const std::uint8_t* c = uv + static_cast<std::size_t>(y / 2) * w + x;
            px[0] = nv12[static_cast<std::size_t>(y) * w + x];
            px[1] = c[0];
            px[2] = nv12[static_cast<std::size_t>(y) * w + x + 1];
            px[3] = c[1];
        }
    }
    return out;
}

std::vector<std::uint8_t> patterned(int width, int height) {
    std::vector<std::uint8_t> nv12(static_cast<std::size_t>(width) * height * 3 / 2);
    for (std::size_t i = 0; i < nv12.size(); ++i) {
        // Values lie between 16 and 235. Neighbouring bytes differ strongly and the i / 7 term
        // shifts the sequence, so a pixel moved to a wrong place shows: byte 0 is 16 and byte 7 is
        // 56.
        nv12[i] = static_cast<std::uint8_t>(16 + (i * 37 + i / 7) % 220);
    }
    return nv12;
}

TEST_F(VCamStreamTest, MediaTypesFollowThePublishedHeader) {
    ASSERT_EQ(setOutputFormat(1280, 720, 0), 0u);
    // 60 fps becomes 10000000 / 60 = 166666 units of 100 ns, rounded down.
    memory_.store(Field::OutputFps, 60);
    createFilter();
    struct Case {
        int position;
        bool yuy2;
        bool vih2;
    } cases[] = {{0, true, false}, {1, true, true}, {2, false, false}, {3, false, true}};
    for (const Case& c : cases) {
        dshow::MediaType type;
        ASSERT_EQ(pin_->getMediaType(c.position, &type), com::kOk);
        EXPECT_EQ(type, VCamStream::buildMediaType(1280, 720, 166666, c.yuy2, c.vih2));
        // The format block is a 48 byte VIDEOINFOHEADER prefix, or 72 bytes for the second form,
        // followed by the 40 byte bitmap header.
        EXPECT_EQ(type.cbFormat(), c.vih2 ? 112u : 88u);
        const dshow::BitmapInfoHeader* bih = type.bitmapHeader();
        EXPECT_EQ(bih->biBitCount, c.yuy2 ? 16 : 12);
        // 1280 x 720 is 921600 pixels, at 2 bytes each for YUY2 and 1.5 for NV12.
        EXPECT_EQ(bih->biSizeImage, c.yuy2 ? 1843200u : 1382400u);
        EXPECT_EQ(type.averageTimePerFrame(), 166666);
        if (c.vih2) {
            const auto* vih2 = reinterpret_cast<const dshow::VideoInfoHeader2*>(type.format.data());
            EXPECT_EQ(vih2->dwPictAspectRatioX, 1280u);
            EXPECT_EQ(vih2->dwPictAspectRatioY, 720u);
        }
    }
    dshow::MediaType type;
    // A position past the end is the normal end of an enumeration and has its own code, while a
    // negative one is an argument error.
    EXPECT_EQ(pin_->getMediaType(4, &type), dshow::kNoMoreItems);
    EXPECT_EQ(pin_->getMediaType(-1, &type), com::kInvalidArg);
    EXPECT_EQ(pin_->getMediaType(0, nullptr), com::kPointer);

    // A non-positive rate is written back as 30.
    memory_.store(Field::OutputFps, 0);
    ASSERT_EQ(pin_->getMediaType(0, &type), com::kOk);
    EXPECT_EQ(type.averageTimePerFrame(), 333333);
    EXPECT_EQ(memory_.load(Field::OutputFps), 30);
}

TEST_F(VCamStreamTest, CheckMediaTypeTable) {
    createFilter();
    // Takes the type by value, so each case changes its own copy.
    auto with = [](dshow::MediaType t, auto change) {
        change(t);
        return t;
    };
    auto bih = [](dshow::MediaType& t) {
        return const_cast<dshow::BitmapInfoHeader*>(t.bitmapHeader());
    };
    // Each refused case breaks one thing. 4098 x 2 is even in both directions, so its width is
    // what gets it refused; 87 bytes is one less than the 88 of the first header form, and 88 is
    // too few for the 112 of the second. A negative height is accepted.
    struct Case {
        const char* name;
        dshow::MediaType type;
        com::HResult expected;
    } cases[] = {
        {"NV12 640x480", typeFor(640, 480, false, false), com::kOk},
        {"YUY2 VIH2 640x480", typeFor(640, 480, true, true), com::kOk},
        {"negative height", typeFor(640, -480, false, false), com::kOk},
        {"NV12 641x480", typeFor(641, 480, false, false), com::kInvalidArg},
        {"NV12 640x481", typeFor(640, 481, false, false), com::kInvalidArg},
        {"YUY2 640x481", typeFor(640, 481, true, false), com::kInvalidArg},
        {"4098x2", typeFor(4098, 2, false, false), com::kInvalidArg},
        {"YUY2 with NV12 code",
         with(typeFor(64, 64, true, false),
              [&](dshow::MediaType& t) { bih(t)->biCompression = 0x3231564E; }),
         com::kInvalidArg},
        {"short VIH block",
         with(typeFor(64, 64, false, false), [](dshow::MediaType& t) { t.format.resize(87); }),
         com::kInvalidArg},
        {"short VIH2 block",
         with(typeFor(64, 64, false, true), [](dshow::MediaType& t) { t.format.resize(88); }),
         com::kInvalidArg},
        {"no block",
         with(typeFor(64, 64, false, false), [](dshow::MediaType& t) { t.format.clear(); }),
         com::kInvalidArg},
        {"audio",
         with(typeFor(64, 64, false, false),
              [](dshow::MediaType& t) { t.majortype = com::Guid{}; }),
         com::kInvalidArg},
    };
    for (const Case& c : cases) {
        // An expectation and not an assertion, so one wrong case does not hide those after it.
        EXPECT_EQ(pin_->checkMediaType(&c.type), c.expected) << c.name;
    }
    // A null type gives the general failure code here, unlike getMediaType, which answers a null
    // pointer with kPointer.
    EXPECT_EQ(pin_->checkMediaType(nullptr), com::kFail);
}

TEST_F(VCamStreamTest, StreamConfigurationAndPinCategory) {
    createFilter();
    auto config = ComPtr<dshow::IAMStreamConfig>::query(static_cast<dshow::IPin*>(pin_),
                                                        dshow::kIidAmStreamConfig);
    ASSERT_TRUE(config);
    int count = 0;
    int size = 0;
    // No output format is set in this test, so the sizes expected below, 1080 x 1920 at 30 fps,
    // are those present after initVcam.
    ASSERT_EQ(config->getNumberOfCapabilities(&count, &size), com::kOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(size, 128);
    dshow::VideoStreamConfigCaps caps;
    dshow::MediaType* type = nullptr;
    ASSERT_EQ(config->getStreamCaps(1, &type, reinterpret_cast<std::uint8_t*>(&caps)), com::kOk);
    EXPECT_EQ(type->subtype, dshow::kSubtypeYuy2);
    EXPECT_EQ(caps.MaxOutputSize.cx, 1080);
    EXPECT_EQ(caps.MinFrameInterval, 333333);
    // 1080 x 1920 at 2 bytes is 4147200 bytes per frame; times 8 bits and 30 frames this is
    // 995328000, which still fits a 32-bit int.
    EXPECT_EQ(caps.MaxBitsPerSecond, 4147200 * 8 * 30);
    // The caller owns the types returned by getStreamCaps and getFormat, so each one is freed
    // before the pointer is used again.
    dshow::deleteMediaType(type);
    EXPECT_EQ(config->getStreamCaps(2, &type, reinterpret_cast<std::uint8_t*>(&caps)),
              com::kInvalidArg);
    EXPECT_EQ(config->getStreamCaps(0, nullptr, reinterpret_cast<std::uint8_t*>(&caps)),
              com::kPointer);
    EXPECT_EQ(config->getFormat(nullptr), com::kPointer);

    // setFormat: the published size is taken as given, another size falls
    // back to position 0, and nothing changes while running.
    const dshow::MediaType yuy2 = typeFor(1080, 1920, true, true, 333333);
    EXPECT_EQ(config->setFormat(&yuy2), com::kOk);
    ASSERT_EQ(config->getFormat(&type), com::kOk);
    EXPECT_EQ(*type, yuy2);
    dshow::deleteMediaType(type);
    const dshow::MediaType small = typeFor(640, 480, true, false);
    EXPECT_EQ(config->setFormat(&small), com::kOk);
    ASSERT_EQ(config->getFormat(&type), com::kOk);
    // The call reported success although the pin did not take the 640 x 480 YUY2 type. A client
    // learns the format in use, NV12 at the published size, only by reading it back.
    EXPECT_EQ(*type, typeFor(1080, 1920, false, false, 333333));
    dshow::deleteMediaType(type);
    // Pausing is enough to lock the format; the filter need not be running.
    ASSERT_EQ(filter_->pause(), com::kOk);
    EXPECT_EQ(config->setFormat(&yuy2), com::kFail);
    filter_->stop();

    auto properties = ComPtr<dshow::IKsPropertySet>::query(static_cast<dshow::IPin*>(pin_),
                                                           dshow::kIidKsPropertySet);
    ASSERT_TRUE(properties);
    std::uint8_t data[16] = {};
    std::uint32_t returned = 0;
    // One byte too few for the 16 byte category id: the call fails but still reports the size
    // needed.
    EXPECT_EQ(properties->get(dshow::kPropSetPin, 0, nullptr, 0, data, 15, &returned),
              com::kUnexpected);
    EXPECT_EQ(returned, 16u);
    EXPECT_EQ(properties->get(dshow::kPropSetPin, 0, nullptr, 0, data, 16, &returned), com::kOk);
    EXPECT_EQ(std::memcmp(data, &dshow::kPinCategoryCapture, 16), 0);
    EXPECT_EQ(properties->get(dshow::kPropSetPin, 0, nullptr, 0, nullptr, 0, nullptr),
              com::kPointer);
    EXPECT_EQ(properties->get(dshow::kPinCategoryCapture, 0, nullptr, 0, data, 16, &returned),
              dshow::kPropSetUnsupported);
    EXPECT_EQ(properties->get(dshow::kPropSetPin, 1, nullptr, 0, data, 16, &returned),
              dshow::kPropIdUnsupported);
    std::uint32_t support = 0;
    EXPECT_EQ(properties->querySupported(dshow::kPropSetPin, 0, &support), com::kOk);
    // 1 is the flag for reading alone, in line with set being refused below.
    EXPECT_EQ(support, 1u);
    EXPECT_EQ(properties->set(dshow::kPropSetPin, 0, nullptr, 0, data, 16), com::kNotImplemented);
    // The filter answers both interfaces for its pin.
    EXPECT_TRUE(ComPtr<dshow::IAMStreamConfig>::query(filter_.get(), dshow::kIidAmStreamConfig));
}

// The transform matrix: every output form, header form and display setting
// against a per-pixel reference.
TEST_F(VCamStreamTest, TransformMatrixMatchesReference) {
    struct Transform {
        bool mirror;
        bool flip;
        // The last entry combines a mirror with a quarter turn, the case that fails if the pin
        // applies the two in the wrong order.
        int turns;
    } transforms[] = {{false, false, 0}, {true, false, 0},  {false, true, 0},  {true, true, 0},
                      {false, false, 1}, {false, false, 2}, {false, false, 3}, {true, false, 1}};
    struct Source {
        // The oblong source shows whether width and height are swapped on odd turns; the square
        // one keeps its shape.
        int w, h;
    } sources[] = {{64, 32}, {48, 48}};
    createFilter();
    for (const Source& s : sources) {
        const auto frame = patterned(s.w, s.h);
        ASSERT_EQ(setOutputFormat(s.w, s.h, 1), 0u);
        ASSERT_EQ(sendFrameNv12(frame.data(), s.w, s.h, s.w), 0u);
        for (const Transform& t : transforms) {
            memory_.store(Field::Mirror, t.mirror ? 1 : 0);
            memory_.store(Field::Flip, t.flip ? 1 : 0);
            memory_.store(Field::RotationQuarterTurns, t.turns);
            // Bumped once per setting, so the first of the four samples below sees a new sequence
            // number and the other three an unchanged one. All of them must show the new setting.
            memory_.increment(Field::FrameSequence);  // settings change
            int rw = 0;
            int rh = 0;
            const auto reference =
                referenceTransform(frame, s.w, s.h, t.mirror, t.flip, t.turns, &rw, &rh);
            for (bool yuy2 : {false, true}) {
                for (bool vih2 : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << s.w << "x" << s.h << " m" << t.mirror << " f" << t.flip << " q"
                                 << t.turns << " yuy2 " << yuy2 << " vih2 " << vih2);
                    // The type uses the turned size, for example 32 x 64 for 64 x 32 after one
                    // turn, so the picture fills the sample and no bars appear.
                    const auto sample = fill(typeFor(rw, rh, yuy2, vih2));
                    const auto expected = yuy2 ? nv12ToYuy2Reference(reference, rw, rh) : reference;
                    ASSERT_EQ(sample.size(), expected.size());
                    EXPECT_EQ(sample, expected);
                }
            }
        }
    }
    // Letterbox: a 64 x 32 picture in a 64 x 64 sample sits in rows 16..47.
    memory_.store(Field::Mirror, 0);
    memory_.store(Field::Flip, 0);
    memory_.store(Field::RotationQuarterTurns, 0);
    const auto frame = patterned(64, 32);
    ASSERT_EQ(setOutputFormat(64, 32, 1), 0u);
    ASSERT_EQ(sendFrameNv12(frame.data(), 64, 32, 64), 0u);
    // The bars are (64 - 32) / 2 = 16 rows each. The 100 extra bytes give the buffer a tail behind
    // the picture.
    const auto sample = fill(typeFor(64, 64, false, false), 100);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; x += 7) {
            const std::uint8_t expected =
                y >= 16 && y < 48 ? frame[static_cast<std::size_t>(y - 16) * 64 + x] : 16;
            ASSERT_EQ(sample[static_cast<std::size_t>(y) * 64 + x], expected) << x << "," << y;
        }
    }
    // The picture ends at byte 6144. The tail must be zeroed by the pin, since fill() had set it
    // to 0xAA.
    for (std::size_t i = 64 * 64 * 3 / 2; i < sample.size(); ++i) {
        ASSERT_EQ(sample[i], 0);
    }
}

TEST_F(VCamStreamTest, SamplesStayWholeUnderAConcurrentWriter) {
    createFilter();
    ASSERT_EQ(setOutputFormat(320, 240, 1), 0u);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::vector<std::uint8_t> frame(320 * 240 * 3 / 2, 128);
        for (int i = 0; !stop; ++i) {
            // Each frame has one luma value, 20 to 219, and the next frame has another. Two values
            // in one sample therefore mean that it mixes two frames.
            std::memset(frame.data(), 20 + i % 200, 320 * 240);
            sendFrameNv12(frame.data(), 320, 240, 320);
        }
    });
    const auto type = typeFor(320, 240, false, false, 10000);
    for (int s = 0; s < 200; ++s) {
        const auto sample = fill(type);
        const std::uint8_t first = sample[0];
        // Steps of 97 bytes reach different columns in successive rows, so a tear is found
        // wherever it starts.
        for (std::size_t i = 0; i < 320 * 240; i += 97) {
            ASSERT_EQ(sample[i], first) << "sample " << s << " byte " << i;
        }
    }
    // The writer loops until it sees this flag, so it has to be set before the join.
    stop = true;
    writer.join();
}

TEST_F(VCamStreamTest, BlackWhenTheFrameLockNeverSettles) {
    createFilter();
    ASSERT_EQ(setOutputFormat(64, 64, 1), 0u);
    std::vector<std::uint8_t> frame(64 * 64 * 3 / 2, 200);
    ASSERT_EQ(sendFrameNv12(frame.data(), 64, 64, 64), 0u);
    // The completed send left the lock count even. One more step makes it odd, which readers take
    // as a write in progress that never ends here.
    memory_.increment(Field::FrameSeqLock);  // a writer stuck inside
    const auto sample = fill(typeFor(64, 64, true, false));
    // Black in YUY2 is luma 16 in the even bytes and chroma 128 in the odd ones; the published
    // frame of 200 must not show.
    EXPECT_EQ(sample[0], 16);
    EXPECT_EQ(sample[1], 128);
    // Makes the count even again, so the section is not left locked.
    memory_.increment(Field::FrameSeqLock);
}

TEST_F(VCamStreamTest, VacantImageFollowsTheDisplaySettings) {
    vcamtest::writeFile(path("half.bmp"), [] {
        // Left half white, right half black (bottom-up rows).
        auto b = vcamtest::makeBmp(32, 16, 24, 0, 0, 0);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // 54 is the pixel offset. 32 pixels of 3 bytes make 96, already a multiple of
                // four, so the rows have no padding.
                std::memset(b.data() + 54 + y * 96 + x * 3, 255, 3);
            }
        }
        return b;
    }());
    const std::string p = path("half.bmp");
    ASSERT_EQ(setVacantImg(std::u16string(p.begin(), p.end()).c_str()), 0u);
    // With the camera off the pin shows the vacant image instead of live frames.
    setCameraOn(0);
    createFilter();
    const auto type = typeFor(32, 16, false, false);
    auto plain = fill(type);
    // Bytes 0 and 31 are the first and last luma of the top row. Wide limits are used because
    // white and black pass through a colour conversion before they get here.
    EXPECT_GT(plain[0], 200);
    EXPECT_LT(plain[31], 30);
    // The image isn't written again, so the pin has to apply a changed setting to the vacant
    // picture it already knows.
    setMirrorEnabled(1);
    auto mirrored = fill(type);
    EXPECT_LT(mirrored[0], 30);
    EXPECT_GT(mirrored[31], 200);
}

TEST_F(VCamStreamTest, StaleNewFrameSignalIsCleared) {
    createFilter();
    ASSERT_EQ(setOutputFormat(64, 64, 1), 0u);
    std::vector<std::uint8_t> frame(64 * 64 * 3 / 2, 90);
    ASSERT_EQ(sendFrameNv12(frame.data(), 64, 64, 64), 0u);
    const auto type = typeFor(64, 64, false, false);
    // Type and thread setup are done by hand, as streaming would do them, before the event is
    // raised below.
    pin_->setMediaType(&type);
    pin_->onThreadCreate();
    // Another client that ended never counted its read: the event stays set.
    memory_.store(Field::ReaderCount, 5);
    // Five readers are counted but only this pin reads, so the count alone would not clear the
    // event.
    CameraSections::writerSide().event()->set();
    const auto sample = fill(type);
    EXPECT_EQ(sample[0], 90);
    // If the event stayed set, a later wait would return at once without a new frame behind it.
    EXPECT_FALSE(CameraSections::writerSide().event()->isSet());
}

}  // namespace

namespace {

// The interval is 36000000000 units of 100 ns, or 3600 seconds. A stop that had to sit out the
// pin's sleep would run far past the 30 second limit used here.
TEST_F(VCamStreamTest, StopDoesNotWaitForALongFrameInterval) {
    createFilter();
    // One frame an hour: the pin's pacing sleep must give way to a stop.
    const auto type = typeFor(64, 64, false, false, 36000000000LL);
    ComPtr<dshow::CaptureSink> sink(dshow::CaptureSink::create(nullptr, nullptr));
    ComPtr<dshow::IPin> pin;
    ASSERT_EQ(filter_->pinAt(0, pin.put()), com::kOk);
    ASSERT_EQ(pin->connect(sink.get(), &type), com::kOk);
    ASSERT_EQ(filter_->run(0), com::kOk);
    std::atomic<bool> stopped{false};
    // stop runs on its own thread, so this one can keep an eye on the time and report a stop that
    // takes too long.
    std::thread stopper([&] {
        filter_->stop();
        stopped = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stopped && std::chrono::steady_clock::now() < deadline) {
        sink->waitForEndOfStream(10);
    }
    // Checked before the join, which blocks for as long as stop does.
    EXPECT_TRUE(stopped.load());
    stopper.join();
    pin->disconnect();
}

}  // namespace

namespace {

bool isBlack(const std::vector<std::uint8_t>& sample, std::size_t frameBytes, bool yuy2,
             std::size_t lumaBytes) {
    for (std::size_t i = 0; i < frameBytes; ++i) {
        // YUY2 alternates luma 16 and chroma 128 byte by byte and ignores lumaBytes. NV12 has all
        // its luma first and then its chroma.
        const std::uint8_t expected = yuy2 ? ((i & 1) == 0 ? 16 : 128) : (i < lumaBytes ? 16 : 128);
        if (sample[i] != expected) {
            return false;
        }
    }
    return true;
}

// A live frame the pin cannot convert into the negotiated picture (a type
// set without the media-type check) is delivered black, never with the
// buffer's old bytes.
TEST_F(VCamStreamTest, UnconvertibleSampleIsDeliveredBlack) {
    createFilter();
    ASSERT_EQ(setOutputFormat(64, 64, 1), 0u);
    std::vector<std::uint8_t> frame(64 * 64 * 3 / 2, 200);
    ASSERT_EQ(sendFrameNv12(frame.data(), 64, 64, 64), 0u);
    struct Case {
        int width, height;
        bool yuy2;
    } cases[] = {{64, 63, true}, {64, 63, false}, {63, 64, true}};
    // Each size has an odd side, which the type check refuses and which chroma shared between two
    // rows or columns cannot cover. fill() installs the type all the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " yuy2 " << c.yuy2);
        const auto type = typeFor(c.width, c.height, c.yuy2, false);
        EXPECT_NE(pin_->checkMediaType(&type), com::kOk);
        const auto sample = fill(type);
        const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
        // 64 x 63 and 63 x 64 are both 4032 pixels, so 8064 bytes are checked for YUY2 and 6048
        // for NV12.
        EXPECT_TRUE(isBlack(sample, c.yuy2 ? pixels * 2 : pixels * 3 / 2, c.yuy2, pixels));
    }
}

// Damaged vacant-image words in the section: black (no read outside the
// area, no crash), and the next vacant-image write brings the picture.
TEST_F(VCamStreamTest, DamagedVacantHeaderGivesBlackUntilRewritten) {
    // The camera is off, so the pin has to consult the vacant image words set below.
    setCameraOn(0);
    createFilter();
    struct Case {
        const char* name;
        // Apart from the fault named, the numbers fit together: 33 x 16 x 3 / 2 is 792, so only
        // the odd width is wrong there, and 767 is one less than the 768 bytes that 32 x 16 needs.
        std::int32_t valid, width, height, bytes;
    } cases[] = {
        {"too wide", 1, 5000, 16, 120000},    {"odd width", 1, 33, 16, 792},
        {"negative height", 1, 32, -16, 768}, {"bytes short", 1, 32, 16, 767},
        {"bytes negative", 1, 32, 16, -1},    {"zero width", 1, 0, 16, 0},
    };
    int side = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memory_.store(Field::VacantValid, c.valid);
        memory_.store(Field::VacantWidth, c.width);
        memory_.store(Field::VacantHeight, c.height);
        memory_.store(Field::VacantBytes, c.bytes);
        // Two steps leave the lock even but changed, which looks to a reader like a finished
        // write, so it reads the header again.
        memory_.increment(Field::VacantSeqLock);
        memory_.increment(Field::VacantSeqLock);
        // A new size each time, so no earlier picture fits the sample.
        side += 2;
        // The side runs from 18 to 28 and stays even, so the media type itself is valid and only
        // the header can cause the black.
        const auto sample = fill(typeFor(side, side, false, false));
        EXPECT_TRUE(isBlack(sample, static_cast<std::size_t>(side) * side * 3 / 2, false,
                            static_cast<std::size_t>(side) * side));
    }
    vcamtest::writeFile(path("white.bmp"), vcamtest::makeBmp(32, 16, 24, 255, 255, 255));
    const std::string p = path("white.bmp");
    // A normal write replaces the damaged words. No reset of the pin is needed in between.
    ASSERT_EQ(setVacantImg(std::u16string(p.begin(), p.end()).c_str()), 0u);
    const auto sample = fill(typeFor(32, 16, false, false));
    EXPECT_GT(sample[0], 200);
    // Byte 511 is the last luma of the 32 x 16 sample, so the picture covers it from first pixel
    // to last.
    EXPECT_GT(sample[32 * 16 - 1], 200);
}

}  // namespace

namespace {

// Readers only read the frame slots: converting a new frame leaves slot B
// as the writer left it, and a repeat is taken from slot B.
TEST_F(VCamStreamTest, ReadersNeverWriteTheFrameSlots) {
    createFilter();
    ASSERT_EQ(setOutputFormat(64, 64, 1), 0u);
    const auto type = typeFor(64, 64, false, false);
    pin_->setMediaType(&type);
    // Done before the frame is sent, so the frame is new to the pin when the first sample is
    // filled.
    pin_->onThreadCreate();
    std::vector<std::uint8_t> frame(64 * 64 * 3 / 2, 90);
    ASSERT_EQ(sendFrameNv12(frame.data(), 64, 64, 64), 0u);
    // Mark slot B; a reader that copied the new frame there would erase it.
    std::memset(memory_.slotB(), 150, 64 * 64);
    const auto fresh = fill(type);
    // The 90 shows that a new frame is read from slot A and not from the marked slot B.
    EXPECT_EQ(fresh[0], 90);
    EXPECT_EQ(memory_.slotB()[0], 150);
    // The first and last luma bytes still carry the mark, so converting the new frame did not copy
    // it into slot B.
    EXPECT_EQ(memory_.slotB()[64 * 64 - 1], 150);
    const auto repeat = fill(type);
    // Nothing was published since the last sample, so this one is a repeat. The mark of 150
    // appears because the pin reads slot B for it.
    EXPECT_EQ(repeat[0], 150);
    // Slot A still holds the writer's value after both reads.
    EXPECT_EQ(memory_.slotA()[0], 90);
}

}  // namespace
