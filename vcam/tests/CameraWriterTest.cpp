/*
 * Exercises the camera's writer calls against real shared memory and a registry store, and checks
 * what they leave behind: return codes, platform::lastError(), header fields, slot bytes and
 * stored settings. Most tests follow one path: open the writer side, make a call, then read the
 * header or the slots through a CameraSharedMemory handle. The writer side, the reader side and
 * the vacant-image fallback are process-wide state, so the fixture resets all three before and
 * after a test. Several cases inject open or write failures, or bring in a second process or
 * thread, to reach busy and half-finished states. The playback tests also need an ffmpeg binary at
 * /usr/bin/ffmpeg.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/IpcName.h"
#include "platform/base/LastError.h"
#include "platform/registry/RegistryStore.h"
#include "platform/shm/SharedSection.h"
#include "platform/sync/NamedMutex.h"
#include "vcam/CameraName.h"
#include "vcam/CameraSections.h"
#include "vcam/CameraWriter.h"
#include "vcam/FilePlayback.h"
#include "vcam/FilterRegistration.h"
#include "vcam/VacantImage.h"
#include "vcam/tests/TestSupport.h"

namespace {

using namespace vcam;
using Field = CameraHeaderField;

// Gives a test a process that has no camera open. Without the resets a section, a header value or
// the "already tried" mark of the vacant fallback would carry over from one test to the next and
// make results depend on their order.
class CameraWriterTest : public vcamtest::IsolatedTest {
protected:
    void SetUp() override {
        // The base environment is set up first and, in TearDown, torn down last, so both resets
        // run while it is in place.
        IsolatedTest::SetUp();
        resetProcessState();
    }
    void TearDown() override {
        resetProcessState();
        IsolatedTest::TearDown();
    }
    // Closes both sides, since a section lives on while one of them still has it open. The
    // fallback mark is separate from the section and needs its own reset.
    static void resetProcessState() {
        closeWriter();
        CameraSections::readerSide().close();
        resetVacantFallbackForTests();
    }
    // Opens the writer side and returns a handle to its mapping. Take a new handle after
    // closeWriter(), because the old one belongs to the closed mapping. The check is EXPECT
    // because gtest's fatal assertions only compile in functions returning void.
    static CameraSharedMemory memory() {
        EXPECT_EQ(initVcam(), 0u);
        return *CameraSections::writerSide().memory();
    }
};

// Relies on the fixture having closed both sides: only a newly created section shows the creator's
// values rather than those of an earlier user.
TEST_F(CameraWriterTest, CreatorDefaults) {
    const CameraSharedMemory m = memory();
    struct Case {
        Field field;
        std::int32_t value;
    } cases[] = {
        {Field::OutputWidth, 1080},      {Field::OutputHeight, 1920}, {Field::OutputFps, 30},
        {Field::Nv12Primary, 1},         {Field::CameraOn, 1},        {Field::Initialized, 1},
        {Field::SettingsInitialized, 1}, {Field::VacantValid, 0},     {Field::FrameSequence, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(m.load(c.field), c.value) << static_cast<int>(c.field);
    }
}

TEST_F(CameraWriterTest, FrameExportsTable) {
    const CameraSharedMemory m = memory();
    // Large enough for the biggest accepted frame: 4096 x 4096 NV12 reads 25,165,824 bytes and the
    // buffer holds 33,562,624. The sends of the table can all share it.
    std::vector<std::uint8_t> big(static_cast<std::size_t>(4096) * 4097 * 2, 100);
    struct Case {
        const char* name;
        bool nullData;
        int width, height, stride;
        std::uint32_t expected;
    } cases[] = {
        {"null data", true, 64, 64, 64, 87},        {"zero width", false, 0, 64, 64, 87},
        {"negative height", false, 64, -2, 64, 87}, {"odd width", false, 1281, 720, 1282, 13},
        {"odd height", false, 64, 63, 64, 13},      {"short stride", false, 1280, 720, 1000, 13},
        {"too wide", false, 4098, 2, 4098, 13},     {"scaled", false, 1280, 720, 1280, 0},
        {"padded stride", false, 640, 480, 700, 0},
    };
    for (const Case& c : cases) {
        // Read anew in each round, because the YUY2 send at the end of the previous round may have
        // moved the sequence too.
        const std::int32_t before = m.load(Field::FrameSequence);
        const std::uint32_t result =
            sendFrameNv12(c.nullData ? nullptr : big.data(), c.width, c.height, c.stride);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(platform::lastError(), c.expected) << c.name;
        // An accepted frame advances the sequence by exactly one; a refused one must leave it
        // alone, so readers are not told of a picture that never came.
        EXPECT_EQ(m.load(Field::FrameSequence), before + (c.expected == 0 ? 1 : 0)) << c.name;
        // YUY2 takes two bytes a pixel, so the stride doubles to keep each case's meaning: 1000
        // becomes 2000, still short of the 2560 that 1280 pixels need, and 700 becomes 1400, still
        // padded beyond 1280.
        EXPECT_EQ(sendFrameYuy2(c.nullData ? nullptr : big.data(), c.width, c.height, c.stride * 2),
                  c.expected)
            << c.name;
    }
    // Published at the output size: 1080 x 1920, 3,110,400 bytes.
    EXPECT_EQ(m.load(Field::OutputWidth), 1080);
    // Sending does not count as reading: the counter stays at 0 after all the frames above.
    EXPECT_EQ(m.load(Field::FrameReads), 0);
    EXPECT_EQ(m.load(Field::WriterPid), getpid());
    EXPECT_EQ(m.load(Field::WriterPresent), 1);

    // The largest frame is accepted; an odd output side is published even.
    ASSERT_EQ(setOutputFormat(4096, 4096, 1), 0u);
    EXPECT_EQ(sendFrameNv12(big.data(), 4096, 4096, 4096), 0u);
    ASSERT_EQ(setOutputFormat(4095, 4095, 1), 0u);
    EXPECT_EQ(m.load(Field::OutputWidth), 4094);

    // A corrupted output width: frames go out at 1080 x 1920 and the header
    // is repaired by the next open.
    m.store(Field::OutputWidth, 0);
    EXPECT_EQ(sendFrameNv12(big.data(), 640, 480, 640), 0u);
    EXPECT_EQ(m.load(Field::OutputWidth), 1080);
    // Only the width was spoilt, and the height last asked for was 4095, so 1920 shows that the
    // two sides are reset as a pair.
    EXPECT_EQ(m.load(Field::OutputHeight), 1920);
}

TEST_F(CameraWriterTest, OutputFormatAndDisplaySettings) {
    const CameraSharedMemory m = memory();
    const std::int32_t sequence = m.load(Field::FrameSequence);
    // Unlike a frame's size, an odd output side is not an error: 1281 x 721 is rounded down to
    // 1280 x 720. Width 1 and height 4097 are refused with 87.
    EXPECT_EQ(setOutputFormat(1, 720, 1), 87u);
    EXPECT_EQ(setOutputFormat(1280, 4097, 1), 87u);
    EXPECT_EQ(setOutputFormat(1281, 721, 0), 0u);
    EXPECT_EQ(m.load(Field::OutputWidth), 1280);
    EXPECT_EQ(m.load(Field::OutputHeight), 720);
    EXPECT_EQ(m.load(Field::Nv12Primary), 0);
    // A change of format alone is not a new frame, so the sequence stays where it was.
    EXPECT_EQ(m.load(Field::FrameSequence), sequence);

    // Arguments count as zero or nonzero and are stored as 0 or 1: both 5 and -3 end up as 1.
    // Mirror comes twice, so that switching it off is tested after it was on.
    struct Case {
        void (*call)(int);
        int argument;
        Field field;
        std::int32_t stored;
    } cases[] = {
        {&setMirrorEnabled, 5, Field::Mirror, 1}, {&setFlipEnabled, 1, Field::Flip, 1},
        {&setCameraOn, 0, Field::CameraOn, 0},    {&setCameraOn, -3, Field::CameraOn, 1},
        {&setMirrorEnabled, 0, Field::Mirror, 0},
    };
    for (const Case& c : cases) {
        const std::int32_t before = m.load(Field::FrameSequence);
        c.call(c.argument);
        EXPECT_EQ(platform::lastError(), 0u);
        EXPECT_EQ(m.load(c.field), c.stored);
        // In contrast to setOutputFormat, a display setting advances the sequence although no
        // frame was sent.
        EXPECT_EQ(m.load(Field::FrameSequence), before + 1);
    }
    // The argument is a code, not a number of turns, and calls add up modulo four: code 1 adds 2,
    // then code 2 adds 3, and 2 + 3 = 5 leaves 1.
    setRotateRightDegree(1);  // two quarter turns
    EXPECT_EQ(m.load(Field::RotationQuarterTurns), 2);
    setRotateRightDegree(2);  // three more
    EXPECT_EQ(m.load(Field::RotationQuarterTurns), 1);
    const std::int32_t before = m.load(Field::FrameSequence);
    // An unknown code is refused before anything is stored: neither the rotation nor the sequence
    // moves.
    setRotateRightDegree(3);
    EXPECT_EQ(platform::lastError(), 87u);
    EXPECT_EQ(m.load(Field::RotationQuarterTurns), 1);
    EXPECT_EQ(m.load(Field::FrameSequence), before);
}

TEST_F(CameraWriterTest, OpenFailuresAndRepairedHeader) {
    // One open fails with error 5, which initVcam hands on both as its result and as the last
    // error.
    platform::SharedSection::injectOpenFailures(5, 1);
    EXPECT_EQ(initVcam(), 5u);
    EXPECT_EQ(platform::lastError(), 5u);
    // A failure that carries no error code of its own is reported as 110, because returning 0
    // would read as success.
    platform::SharedSection::injectOpenFailures(0, 1);
    EXPECT_EQ(initVcam(), 110u);
    // No initVcam has succeeded so far, so the setter has to open the section itself. The injected
    // failures are used up by now.
    setMirrorEnabled(1);
    EXPECT_EQ(platform::lastError(), 0u);

    // A writer that died inside the frame lock: readers give up after a
    // bound instead of spinning, and the next writer process repairs it.
    const CameraSharedMemory m = memory();
    // An odd lock value means that a writer is inside. The snapshot then reports itself as not
    // consistent but still carries a usable size.
    m.store(Field::FrameSeqLock, 7);
    m.store(Field::OutputFps, -4);
    m.store(Field::Nv12Primary, 9);
    const OutputSnapshot snapshot = m.snapshotOutput(20);
    EXPECT_FALSE(snapshot.consistent);
    EXPECT_EQ(snapshot.width, 1080);
    closeWriter();
    ASSERT_EQ(initVcam(), 0u);
    // Fetched again because closeWriter() ended the mapping that m refers to.
    const CameraSharedMemory repaired = *CameraSections::writerSide().memory();
    // Only the parity matters to readers; the count itself may be any even number.
    EXPECT_EQ(repaired.load(Field::FrameSeqLock) & 1, 0);
    EXPECT_EQ(repaired.load(Field::OutputFps), 30);
    EXPECT_EQ(repaired.load(Field::Nv12Primary), 1);
    // Readers never trust out-of-range sizes and write nothing back.
    repaired.store(Field::OutputWidth, 4097);
    EXPECT_EQ(repaired.snapshotOutput().width, 1080);
    EXPECT_EQ(repaired.load(Field::OutputWidth), 4097);
}

TEST_F(CameraWriterTest, VacantImageTable) {
    // The picture goes into the program's own folder, outside the test's private path, so the
    // process id keeps test processes running at the same time from sharing a file.
    const std::string unique = "vcamtest_" + std::to_string(getpid());
    const std::string nextToProgram = vcamtest::binFolder() + "/" + unique + ".bmp";
    // Odd on purpose: 1081 x 1921 must be stored as 1080 x 1920, which is 1080 * 1920 * 3 / 2 =
    // 3,110,400 bytes of NV12.
    vcamtest::writeFile(nextToProgram, vcamtest::makeBmp(1081, 1921, 32, 0, 0, 255));
    vcamtest::writeFile(path("eight.bmp"), [] {
        auto b = vcamtest::makeBmp(8, 8, 24, 0, 0, 0);
        // Offset 28 is the low byte of the bits-per-pixel field in a BMP header, so the file now
        // claims 8 bits a pixel and is refused with 13.
        b[28] = 8;
        return b;
    }());
    // Bitmap bytes under a .png name, which must be refused with 13.
    vcamtest::writeFile(path("picture.png"), vcamtest::makeBmp(8, 8, 24, 0, 0, 0));
    // Blanks and quotes around the path have to be stripped and the bare name looked up beside the
    // program. The registry check below expects the resulting absolute path, not this text.
    const std::u16string relative =
        u"  \"" + std::u16string(unique.begin(), unique.end()) + u".bmp\" ";
    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    struct Case {
        std::u16string path;
        std::uint32_t expected;
    } cases[] = {
        {u"   ", 87},
        {wide(path("missing.bmp")), 2},
        {wide(path("eight.bmp")), 13},
        {wide(path("picture.png")), 13},
        {relative, 0},
    };
    // The accepted path comes last in the table, so the header and registry checks below see its
    // result. The null call after the loop must not disturb it.
    for (const Case& c : cases) {
        EXPECT_EQ(setVacantImg(c.path.c_str()), c.expected);
    }
    // The file can go now: the converted picture is in shared memory and the checks below need
    // only that and the stored path.
    std::filesystem::remove(nextToProgram);
    EXPECT_EQ(setVacantImg(nullptr), 87u);
    // The test never calls initVcam; setVacantImg has opened the writer side.
    const CameraSharedMemory m = *CameraSections::writerSide().memory();
    EXPECT_EQ(m.load(Field::VacantValid), 1);
    EXPECT_EQ(m.load(Field::VacantWidth), 1080);
    EXPECT_EQ(m.load(Field::VacantHeight), 1920);
    EXPECT_EQ(m.load(Field::VacantBytes), 3110400);
    const platform::RegistryStore store = platform::RegistryStore::fromEnvironment();
    // The path is written to both registry views, so a reader of either one finds it.
    for (auto view : {platform::RegistryView::View64, platform::RegistryView::View32}) {
        EXPECT_EQ(store
                      .getValue(platform::RegistryHive::CurrentUser, view,
                                "Software\\Teskar\\MorvaneSDK", "VacantImagePath")
                      .value.text,
                  nextToProgram);
    }
}

// A forked child takes the vacant mutex, so that the parent meets a lock owned by a different
// process. Two pipes fix the order: the child reports on one once it holds the lock, and keeps it
// until the parent writes to the other.
TEST_F(CameraWriterTest, VacantMutexHeldElsewhereGivesBusy) {
    vcamtest::writeFile(path("a.bmp"), vcamtest::makeBmp(16, 16, 24, 0, 0, 255));
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        auto opened = platform::NamedMutex::createOrOpen(kVacantMutexName);
        if (!opened.mutex || opened.mutex->lock(1000) != platform::WaitResult::Signaled) {
            // _exit, not a return: the child must not run the fixture's teardown or go on with the
            // remaining tests.
            _exit(1);
        }
        (void)!write(ready[1], "x", 1);
        char byte = 0;
        (void)!read(release[0], &byte, 1);
        opened.mutex->unlock();
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child holds the mutex; without this the call below could win the race and
    // succeed.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const std::u16string file = [&] {
        const std::string p = path("a.bmp");
        return std::u16string(p.begin(), p.end());
    }();
    EXPECT_EQ(setVacantImg(file.c_str()), 170u);
    (void)!write(release[1], "x", 1);
    int status = 0;
    // Once the child has ended, the mutex is surely released and the last call of the test can get
    // it.
    waitpid(holder, &status, 0);
    // The path was stored all the same.
    EXPECT_TRUE(platform::RegistryStore::fromEnvironment()
                    .getValue(platform::RegistryHive::CurrentUser, platform::RegistryView::View64,
                              "Software\\Teskar\\MorvaneSDK", "VacantImagePath")
                    .error == 0);
    EXPECT_EQ(setVacantImg(file.c_str()), 0u);
}

// The path is placed in the 32-bit view alone, so the fallback must look there too. Only the
// reader side is opened, which shows that a picture can be loaded without any writer.
TEST_F(CameraWriterTest, RegistryFallbackLoadsOncePerProcess) {
    vcamtest::writeFile(path("v.bmp"), vcamtest::makeBmp(32, 16, 24, 0, 0, 255));
    const platform::RegistryStore store = platform::RegistryStore::fromEnvironment();
    ASSERT_EQ(store.setValue(platform::RegistryHive::CurrentUser, platform::RegistryView::View32,
                             "Software\\Teskar\\MorvaneSDK", "VacantImagePath",
                             platform::RegistryValue::string(path("v.bmp"))),
              0u);
    ASSERT_TRUE(CameraSections::readerSide().openReader());
    const CameraSharedMemory m = *CameraSections::readerSide().memory();
    EXPECT_TRUE(ensureVacantImage(m));
    EXPECT_EQ(m.load(Field::VacantWidth), 32);
    // Clearing the flag makes the picture look missing, so a second load would be needed. The one
    // attempt per process is spent, and the call returns false although the file is still there.
    m.store(Field::VacantValid, 0);
    EXPECT_FALSE(ensureVacantImage(m));  // tried once already
}

TEST_F(CameraWriterTest, FriendlyNameTable) {
    struct Case {
        const char16_t* name;
        std::uint32_t expected;
    } cases[] = {{u"?<>", 87}, {u"", 87}, {nullptr, 87}, {u"  Studio Cam ", 0}};
    // A name is trimmed before it is stored, so "  Studio Cam " is kept as "Studio Cam". Null,
    // empty and "?<>" give 87.
    for (const Case& c : cases) {
        EXPECT_EQ(setFriendlyName(c.name), c.expected);
        EXPECT_EQ(platform::lastError(), c.expected);
    }
    // Not registered: nothing to rename, still success; the name is kept.
    EXPECT_EQ(platform::RegistryStore::fromEnvironment()
                  .getValue(platform::RegistryHive::CurrentUser, platform::RegistryView::Default,
                            "Software\\Teskar\\MorvaneSDK", "FriendlyName")
                  .value.text,
              "Studio Cam");
    platform::RegistryStore::injectWriteFailures(5, 3);
    EXPECT_EQ(setFriendlyName(u"Other"), 5u);
}

}  // namespace

namespace {

TEST_F(CameraWriterTest, RegistrationWritesItsOwnKeysInOrder) {
    std::vector<std::string> writes;
    // Collects the writes under ClassesRoot as "path|name"; an entry that ends in "|" is a key's
    // default value. The observer holds a reference to the local vector, so it has to be removed
    // before the test returns.
    platform::RegistryStore::setWriteObserver(
        [&](platform::RegistryHive hive, const std::string& path, const std::string& name) {
            if (hive == platform::RegistryHive::ClassesRoot) {
                writes.push_back(path + "|" + name);
            }
        });
    ASSERT_EQ(registerCameraFilter(true), 0);
    const std::string cls = "CLSID\\{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}";
    const std::string inst =
        "CLSID\\{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\Instance\\"
        "{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}";
    const std::vector<std::string> own = {
        cls + "|",  cls + "\\InprocServer32|", cls + "\\InprocServer32|ThreadingModel",
        inst + "|", inst + "|FriendlyName",    inst + "|CLSID"};
    // Guards the iterator arithmetic below, which needs at least six entries. Other writes may
    // come earlier; only the last six are compared.
    ASSERT_GE(writes.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(writes.end() - 6, writes.end()), own);

    // A failing write ends the list: nothing after it is written.
    writes.clear();
    platform::RegistryStore::injectWriteFailures(5, 1);
    // Error 5 in its HRESULT form: 0x80070000 | 5. The injected failure hits the first write, so
    // the observer must have seen nothing at all.
    EXPECT_EQ(static_cast<std::uint32_t>(registerCameraFilter(true)), 0x80070005u);
    EXPECT_TRUE(writes.empty());
    platform::RegistryStore::setWriteObserver({});

    const platform::RegistryStore store = platform::RegistryStore::fromEnvironment();
    EXPECT_EQ(registerCameraFilter(false), 0);
    EXPECT_NE(
        store.openKey(platform::RegistryHive::ClassesRoot, platform::RegistryView::View64, cls),
        0u);
    EXPECT_NE(
        store.openKey(platform::RegistryHive::ClassesRoot, platform::RegistryView::View64, inst),
        0u);
    EXPECT_EQ(registerCameraFilter(false), 0);  // nothing left: still fine
}

}  // namespace

namespace {

TEST_F(CameraWriterTest, FilePlaybackFailuresAndAStillPicture) {
    const std::string sound = path("sound.wav");
    const std::string png = path("still.png");
    // A hundred letters under an .mp4 name: the file exists but holds no media, which gives 110.
    // The sound file is valid but has no picture, and gives 1630 through both calls.
    vcamtest::writeFile(path("text.mp4"), std::vector<std::uint8_t>(100, 'x'));
    ASSERT_EQ(vcamtest::runProgram({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                    "sine=frequency=440:duration=0.2", sound}),
              0);
    ASSERT_EQ(vcamtest::runProgram({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                    "color=c=red:s=97x61", "-frames:v", "1", png}),
              0);
    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    struct Case {
        std::u16string path;
        bool withSound;
        std::uint32_t expected;
    } cases[] = {
        {u"  ", true, 87},          {wide(path("missing.mp4")), true, 2}, {wide(sound), true, 1630},
        {wide(sound), false, 1630}, {wide(path("text.mp4")), false, 110},
    };
    for (const Case& c : cases) {
        const std::uint32_t result =
            c.withSound ? getMultiMediaToCamera(c.path.c_str()) : getImageToCamera(c.path.c_str());
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(platform::lastError(), c.expected);
    }
    EXPECT_EQ(getImageToCamera(nullptr), 87u);

    // A still picture: the camera takes its (even) size and shows it.
    ASSERT_EQ(getImageToCamera(wide(png).c_str()), 0u);
    const CameraSharedMemory m = *CameraSections::writerSide().memory();
    EXPECT_EQ(m.load(Field::OutputWidth), 96);
    EXPECT_EQ(m.load(Field::OutputHeight), 60);
    // Exactly one: the failed calls above published nothing, and a still picture is published
    // once.
    EXPECT_EQ(m.load(Field::FrameSequence), 1);
    // The middle of the 96 x 60 luma plane, row 30 and column 48. Pure red has a luma of about 82
    // in limited-range BT.601; with BT.709 it would be about 63, so the tolerance of 4 also tells
    // the two apart.
    EXPECT_NEAR(m.slotA()[96 * 30 + 48], 82, 4);  // red luma
}

}  // namespace

namespace {

TEST_F(CameraWriterTest, SharedObjectsArePrivateUnlessTheSettingWidensThem) {
    // Gives the permission bits of an object under /dev/shm, where Linux keeps POSIX shared
    // memory. A missing file gives 0, which fails the comparisons as well.
    auto modeOf = [](const std::string& name) {
        struct stat st {};
        return ::stat(("/dev/shm/" + platform::mapIpcName(name)).c_str(), &st) == 0
                   ? (st.st_mode & 0777)
                   : 0u;
    };
    ASSERT_EQ(initVcam(), 0u);
    EXPECT_EQ(modeOf(kSectionName), 0600u);
    EXPECT_EQ(modeOf(std::string(kNewFrameEventName) + ".event"), 0600u);
    // The mode is applied when the objects are created, so they must be gone before the new
    // setting can show.
    closeWriter();

    ASSERT_EQ(platform::RegistryStore::fromEnvironment().setValue(
                  platform::RegistryHive::CurrentUser, platform::RegistryView::View64,
                  "Software\\Teskar\\MorvaneSDK", "SharedObjectMode",
                  platform::RegistryValue::dword(0771)),
              0u);
    ASSERT_EQ(initVcam(), 0u);  // created afresh: the last user closed it
    EXPECT_EQ(modeOf(kSectionName), 0660u);
    EXPECT_EQ(modeOf(std::string(kNewFrameEventName) + ".event"), 0660u);
}

}  // namespace

namespace {

// Another writer process is busy inside the frame lock when this process
// first opens the section: the open must not take that lock for one left
// by a dead writer, or the lock's parity would stay inverted and readers
// would never see a settled frame again.
TEST_F(CameraWriterTest, FirstOpenLeavesALiveWritersLockAlone) {
    ASSERT_EQ(initVcam(), 0u);
    // Its own mapping, which outlives the writer side's reopenings.
    ASSERT_TRUE(CameraSections::readerSide().openReader());
    const CameraSharedMemory m = *CameraSections::readerSide().memory();
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    // Stands in for the other process: long stays inside, short outside.
    std::thread other([&] {
        // The count starts even, so the first increment makes it odd (inside) and the second even
        // again. With 3 ms inside and next to nothing outside, an open nearly always finds the
        // lock held.
        while (!stop) {
            m.increment(Field::FrameSeqLock);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            m.increment(Field::FrameSeqLock);
            ++rounds;
        }
    });
    for (int open = 0; open < 5; ++open) {
        // Taken before the close, so the wait below covers this reopening. The checks in this loop
        // are EXPECT: a fatal one would return and destroy a thread that is still joinable, which
        // ends the process.
        const int before = rounds.load();
        closeWriter();
        EXPECT_EQ(initVcam(), 0u);
        // Let the other writer pass through the lock at least once more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Two rounds, because the first to finish may have begun before the open. The deadline
        // keeps a stuck thread from hanging the test.
        while (rounds.load() < before + 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }
    // The flag is read only between rounds, so the thread still leaves the lock before it ends.
    // After the join the count can be odd only if an open changed it.
    stop = true;
    other.join();
    EXPECT_EQ(m.load(Field::FrameSeqLock) & 1, 0);
}

}  // namespace

namespace {

// A new output size without a new frame: the frame in the slots is scaled
// with it, so readers (who read the slots at the header's size) see the
// last picture, not its old bytes in the new geometry.
// NV12 frames reach both slots without a staging copy: at the output size
// row by row from any stride, at another size scaled into slot A and copied
// to slot B. Either way both slots hold the packed picture.
TEST_F(CameraWriterTest, FramesGoStraightIntoBothSlots) {
    const CameraSharedMemory m = memory();
    ASSERT_EQ(setOutputFormat(64, 32, 1), 0u);
    struct Case {
        const char* name;
        int width, height, stride;
    } cases[] = {{"same size", 64, 32, 64},
                 {"same size, padded rows", 64, 32, 80},
                 {"scaled down", 128, 64, 128},
                 {"scaled up, padded rows", 32, 16, 40}};
    for (const Case& c : cases) {
        // Rows: luma 100 + row, chroma (60, 200); padding bytes 0xEE.
        const int rows = c.height + c.height / 2;
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(c.stride) * rows, 0xEE);
        for (int row = 0; row < rows; ++row) {
            for (int x = 0; x < c.width; ++x) {
                // Scaling row by 32 / height makes the ramp the same for all source heights: it
                // starts at 100 and ends at 131 for 32 or 64 rows and at 130 for 16. The bounds 99
                // and 132 below are that range with one step to spare.
                frame[static_cast<std::size_t>(row) * c.stride + x] =
                    row < c.height ? static_cast<std::uint8_t>(100 + row * 32 / c.height)
                                   : static_cast<std::uint8_t>(x % 2 == 0 ? 60 : 200);
            }
        }
        ASSERT_EQ(sendFrameNv12(frame.data(), c.width, c.height, c.stride), 0u) << c.name;
        EXPECT_EQ(std::memcmp(m.slotA(), m.slotB(), 64 * 32 * 3 / 2), 0) << c.name;
        // 48 rows of 64 bytes: 32 of luma, then 16 of interleaved chroma. Padding copied by
        // mistake would show, as 0xEE is 238 and lies outside every range checked here.
        for (int row = 0; row < 48; ++row) {
            for (int x = 0; x < 64; ++x) {
                const int value = m.slotA()[row * 64 + x];
                if (row >= 32) {
                    ASSERT_NEAR(value, x % 2 == 0 ? 60 : 200, 1) << c.name << " uv " << row;
                } else if (c.width == 64) {
                    // Without scaling the luma must match exactly; the source is indexed by its
                    // stride, the slot by the packed width of 64.
                    ASSERT_EQ(value, frame[static_cast<std::size_t>(row) * c.stride + x])
                        << c.name << " y " << row;
                } else {
                    // Scaled rows stay within the source's luma ramp.
                    ASSERT_GE(value, 99) << c.name;
                    ASSERT_LE(value, 132) << c.name;
                }
            }
        }
    }
}

TEST_F(CameraWriterTest, OutputSizeChangeScalesTheFrameInTheSlots) {
    const CameraSharedMemory m = memory();
    ASSERT_EQ(setOutputFormat(64, 64, 1), 0u);
    std::vector<std::uint8_t> frame(64 * 64 * 3 / 2, 128);
    std::memset(frame.data(), 90, 64 * 64);
    ASSERT_EQ(sendFrameNv12(frame.data(), 64, 64, 64), 0u);
    const std::int32_t sequence = m.load(Field::FrameSequence);
    struct Case {
        // The repeated 96 x 16 checks that asking for the current size again leaves the picture
        // intact.
        int width, height;
    } sizes[] = {{32, 48}, {96, 16}, {96, 16}};
    for (const Case& c : sizes) {
        ASSERT_EQ(setOutputFormat(c.width, c.height, 1), 0u);
        // Chroma starts right after the luma of the new size. At 32 x 48 that is byte 1536, which
        // was still luma (90) in the old 64 x 64 layout, so bytes left in place would fail against
        // 128.
        const std::size_t luma = static_cast<std::size_t>(c.width) * c.height;
        for (const std::uint8_t* slot : {m.slotA(), m.slotB()}) {
            for (std::size_t i = 0; i < luma * 3 / 2; ++i) {
                // Bilinear filtering may round a flat plane down a little.
                ASSERT_NEAR(slot[i], i < luma ? 90 : 128, 3)
                    << c.width << "x" << c.height << " @" << i;
            }
        }
    }
    EXPECT_EQ(m.load(Field::FrameSequence), sequence);
}

}  // namespace

namespace {

// Decoded sizes: rounded down to even, then at most 4096 a side.
TEST_F(CameraWriterTest, FilePlaybackTakesTheFileSizeWithinLimits) {
    struct Case {
        const char* size;
        std::uint32_t expected;
        // The limit applies after rounding: 4097 becomes 4096 and passes, while 4098 is already
        // even and is refused with 13.
        int width, height;
    } cases[] = {{"4097x2161", 0, 4096, 2160}, {"4098x16", 13, 0, 0}, {"35x21", 0, 34, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string file = path(std::string(c.size) + ".mkv");
        ASSERT_EQ(vcamtest::runProgram({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                        std::string("color=c=red:s=") + c.size, "-frames:v", "1",
                                        "-c:v", "ffv1", file}),
                  0);
        // Set again for each file, so a refused file can be seen to leave 64 x 64 as it was, and
        // an accepted one to replace it.
        ASSERT_EQ(setOutputFormat(64, 64, 1), 0u);
        const std::u16string wide(file.begin(), file.end());
        EXPECT_EQ(getImageToCamera(wide.c_str()), c.expected);
        const CameraSharedMemory m = *CameraSections::writerSide().memory();
        EXPECT_EQ(m.load(Field::OutputWidth), c.expected == 0 ? c.width : 64);
        EXPECT_EQ(m.load(Field::OutputHeight), c.expected == 0 ? c.height : 64);
    }
}

}  // namespace
