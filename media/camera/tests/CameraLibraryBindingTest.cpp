// The camera library binding against the real libMorvane.so, with a registry
// folder of the test's own. The binding is process-wide and never undone, so
// the bound cases run in order inside one test.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "media/camera/CameraLibrary.h"
#include "media/camera/CameraLibraryBinding.h"
#include "platform/base/LastError.h"
#include "platform/dl/ModulePath.h"
#include "platform/registry/RegistryStore.h"
#include "tests/machine/MachineProperties.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;
using platform::RegistryStore;
using platform::RegistryValue;
using platform::RegistryView;

class CameraLibraryBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setenv("OZRA_REGISTRY_DIR", (dir.path() + "/registry").toUtf8().constData(), 1);
        setenv("OZRA_IPC_NAMESPACE", ("bind" + std::to_string(::getpid())).c_str(), 1);
        bin = platform::executableFolder();
        media::setCameraBindingSeams({});
    }
    std::string file(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }
    QTemporaryDir dir;
    std::string bin;
};

TEST_F(CameraLibraryBindingTest, FileCheckTable) {
    fs::create_directories(file("folder.so"));
    std::ofstream(file("text.so")) << "not a library";
    std::ofstream(file("lib.dll")) << "x";
    fs::copy_file(bin + "/libMorvane.so", file("LIBCOPY.SO"));
    struct Case {
        std::string path;
        bool x64;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"", true, 87},
        {"  \" \"  ", true, 87},
        {"libMorvane.so", true, 0},
        {"  'libMorvane.so'  ", true, 0},
        {"\"libMorvane.so\"", true, 0},
        {file("missing.so"), true, 2},
        {file("folder.so"), true, 161},
        {file("lib.dll"), true, 11},
        {file("text.so"), true, 193},
        {file("LIBCOPY.SO"), true, 0},
        {"libMorvane.so", false, 193},  // a 64-bit build where the twin belongs
        {media::kCameraTwinLibrary, false, 0},
        {media::kCameraTwinLibrary, true, 193},  // the 32-bit twin where the library belongs
    };
    for (const auto& c : cases) {
        std::string absolute;
        EXPECT_EQ(media::checkCameraLibraryFile(c.path, c.x64, &absolute), c.code) << c.path;
        EXPECT_EQ(platform::lastError(), c.code);
        if (c.code == 0) {
            EXPECT_TRUE(fs::path(absolute).is_absolute());
        }
    }
}

TEST_F(CameraLibraryBindingTest, RegistrationResultCodes) {
    struct Case {
        std::uint32_t hr;
        std::uint32_t code;
    };
    const Case cases[] = {{0, 0},
                          {1, 0},
                          {0x80070005u, 5},
                          {0x8007000Eu, 14},
                          {0x80070057u, 87},
                          {0x800700B7u, 183},
                          {0x80070000u, 1603},
                          {0x80004005u, 1603}};
    for (const auto& c : cases) {
        EXPECT_EQ(media::registrationResultToCode(static_cast<std::int32_t>(c.hr)), c.code)
            << std::hex << c.hr;
    }
}

TEST_F(CameraLibraryBindingTest, RegistrationProgramOutcomes) {
    const std::string fails = file("fails.sh");
    std::ofstream(fails) << "#!/bin/sh\nexit 3\n";
    const std::string hangs = file("hangs.sh");
    const std::string hangPid = file("hang.pid");
    std::ofstream(hangs) << "#!/bin/sh\necho $$ > " << hangPid
                         << "\nexec sleep 30 </dev/null >/dev/null 2>&1\n";
    const std::string works = file("works.sh");
    std::ofstream(works) << "#!/bin/sh\n[ \"$1\" = /s ] && exit 0\nexit 9\n";
    for (const auto& script : {fails, hangs, works}) {
        fs::permissions(script, fs::perms::owner_all);
    }
    struct Case {
        std::string program;
        int timeoutMs;
        std::uint32_t code;
    };
    const Case cases[] = {
        {file("absent"), 1000, 2}, {fails, 10000, 1603}, {hangs, 200, 258}, {works, 10000, 0}};
    for (const auto& c : cases) {
        media::CameraBindingSeams seams;
        seams.registrationProgram = c.program;
        seams.registrationTimeoutMs = c.timeoutMs;
        media::setCameraBindingSeams(seams);
        EXPECT_EQ(media::runRegsvr32(file("twin.so"), true), c.code) << c.program;
    }
    // The hung program was left running, as the binding does; end it here.
    std::ifstream pidFile(hangPid);
    pid_t pid = 0;
    if (pidFile >> pid && pid > 0) {
        ::kill(pid, SIGKILL);
    }
}

TEST_F(CameraLibraryBindingTest, BindingRegistrationAndWrappers) {
    // Unbound: every wrapper but setVcamOn answers 127.
    EXPECT_EQ(media::Morvane_InitVcam(), 127u);
    EXPECT_EQ(media::Morvane_SetOutputFormat(64, 64, 1), 127u);
    EXPECT_EQ(media::Morvane_SetVacantImg(u"verImg.bmp"), 127u);
    EXPECT_EQ(media::Morvane_setVcamOn(true), 0u);

    // A library lacking the exports is refused and nothing stays bound.
    EXPECT_EQ(media::loadCameraLibrary(bin + "/libozra_dl_testlib.so"), 127u);
    EXPECT_EQ(media::Morvane_InitVcam(), 127u);
    EXPECT_TRUE(media::boundCameraLibraryPath().empty());

    // Not elevated and the registry cannot be written: DllInstall fails and
    // DllRegisterServer would need elevation.
    const std::string goodRegistry = dir.path().toStdString() + "/registry";
    const std::string brokenRegistry = file("broken");
    fs::create_directories(brokenRegistry);
    std::ofstream(brokenRegistry + "/user") << "not a folder";
    setenv("OZRA_REGISTRY_DIR", brokenRegistry.c_str(), 1);
    media::CameraBindingSeams notElevated;
    notElevated.isElevated = [] { return false; };
    media::setCameraBindingSeams(notElevated);
    EXPECT_EQ(media::loadCameraLibrary("libMorvane.so"), 740u);
    // The library stays bound after a failed registration.
    EXPECT_FALSE(media::boundCameraLibraryPath().empty());

    // With a working registry the user-level registration succeeds (still
    // not elevated); the twin's outcome does not decide the result (see
    // TwinRegistersInThe32BitView).
    setenv("OZRA_REGISTRY_DIR", goodRegistry.c_str(), 1);
    EXPECT_EQ(media::loadmorvanedll(), 0u);
    EXPECT_TRUE(
        media::isCameraFilterRegistered(media::boundCameraLibraryPath(), RegistryView::View64));
    // Same path again: no second load; another copy: refused.
    EXPECT_EQ(media::loadCameraLibrary(bin + "/libMorvane.so"), 0u);
    fs::copy_file(bin + "/libMorvane.so", file("libMorvane.so"));
    EXPECT_EQ(media::loadCameraLibrary(file("libMorvane.so")), 183u);
    EXPECT_EQ(platform::lastError(), 183u);

    // The class key naming another copy fails the check and is repaired.
    const RegistryStore store = RegistryStore::fromEnvironment();
    const std::string key = std::string("CLSID\\") + media::kCameraFilterClsid + "\\InprocServer32";
    ASSERT_EQ(store.setValue(RegistryHive::ClassesRoot, RegistryView::View64, key, "",
                             RegistryValue::string(file("libMorvane.so"))),
              0u);
    EXPECT_FALSE(
        media::isCameraFilterRegistered(media::boundCameraLibraryPath(), RegistryView::View64));
    EXPECT_EQ(media::loadmorvanedll(), 0u);
    EXPECT_TRUE(
        media::isCameraFilterRegistered(media::boundCameraLibraryPath(), RegistryView::View64));

    // An expandable path is expanded before it is compared.
    setenv("OZRA_TEST_BIN", fs::path(media::boundCameraLibraryPath()).parent_path().c_str(), 1);
    ASSERT_EQ(store.setValue(RegistryHive::ClassesRoot, RegistryView::View64, key, "",
                             RegistryValue{platform::RegistryValueType::ExpandString,
                                           "%OZRA_TEST_BIN%/libMorvane.so", 0}),
              0u);
    EXPECT_TRUE(
        media::isCameraFilterRegistered(media::boundCameraLibraryPath(), RegistryView::View64));

    // The twin must be a 32-bit build: this 64-bit one is refused.
    EXPECT_EQ(media::loadAndRegisterCameraLibraries("libMorvane.so", "libMorvane.so"), 193u);

    // Bound: the start-up call and the wrappers reach the library.
    // The placeholder picture is resolved beside the program; the build
    // folder has none unless the resources were installed there.
    const bool placeholderInstalled = fs::exists(bin + "/verImg.bmp");
    EXPECT_EQ(media::initVirtualCameraLibrary(), placeholderInstalled ? 0 : 2);
    EXPECT_EQ(media::Morvane_SetOutputFormat(64, 48, 1), 0u);
    std::vector<std::uint8_t> frame(64 * 48 * 3 / 2, 128);
    EXPECT_EQ(media::Morvane_SendFrameNV12(frame.data(), 64, 48, 64), 0u);
    EXPECT_EQ(media::Morvane_SetOutputFormat(0, 48, 1), 87u);
}

// The 32-bit registration program registers the twin in the 32-bit view.
TEST_F(CameraLibraryBindingTest, TwinRegistersInThe32BitView) {
    if (!testmachine::kernelRuns32BitPrograms()) {
        GTEST_SKIP() << testmachine::kNo32BitPrograms;
    }
    media::CameraTwinRegistration outcome{99, {}};
    EXPECT_EQ(media::loadmorvanedll(&outcome), 0u);
    EXPECT_EQ(outcome.code, 0u) << outcome.reason;
    std::string twin;
    ASSERT_EQ(media::checkCameraLibraryFile(media::kCameraTwinLibrary, false, &twin), 0u);
    EXPECT_TRUE(media::isCameraFilterRegistered(twin, RegistryView::View32));
    EXPECT_FALSE(media::isCameraFilterRegistered(twin, RegistryView::View64));
    EXPECT_EQ(media::loadAndRegisterCameraLibraries("libMorvane.so", media::kCameraTwinLibrary),
              0u);
}

// A twin that cannot be registered (its registration program cannot run on
// this kernel, or there is no twin) is reported with its reason; the camera
// starts all the same, with one warning in the log.
std::vector<std::string>* capturedWarnings = nullptr;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && capturedWarnings != nullptr) {
        capturedWarnings->push_back(text.toStdString());
    }
}

TEST_F(CameraLibraryBindingTest, CameraStartsWhenTheTwinCannotBeRegistered) {
    // Not a program for any machine: exec refuses it as this kernel refuses
    // i386 programs ("Exec format error").
    const std::string foreign = file("regsvr32");
    std::ofstream(foreign) << std::string(64, '\x01');
    fs::permissions(foreign, fs::perms::owner_all);
    media::CameraBindingSeams seams;
    seams.registrationProgram = foreign;
    seams.isElevated = [] { return true; };  // so the plain form runs too
    media::setCameraBindingSeams(seams);

    std::string reason;
    EXPECT_EQ(media::registerCameraTwin(file("missing.so"), &reason), 2u);
    EXPECT_NE(reason.find("not built"), std::string::npos) << reason;
    reason.clear();
    EXPECT_EQ(media::registerCameraTwin(media::kCameraTwinLibrary, &reason), 31u);
    EXPECT_NE(reason.find("Exec format error"), std::string::npos) << reason;
    // The strict pair reports the twin's failure.
    EXPECT_EQ(media::loadAndRegisterCameraLibraries("libMorvane.so", media::kCameraTwinLibrary),
              31u);

    std::vector<std::string> warnings;
    capturedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    const bool placeholderInstalled = fs::exists(bin + "/verImg.bmp");
    const int started = media::initVirtualCameraLibrary();
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    EXPECT_EQ(started, placeholderInstalled ? 0 : 2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("32-bit twin is not registered, ret=31"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("Exec format error"), std::string::npos) << warnings[0];
    // InitVcam ran: the camera takes frames.
    EXPECT_TRUE(
        media::isCameraFilterRegistered(media::boundCameraLibraryPath(), RegistryView::View64));
    EXPECT_EQ(media::Morvane_SetOutputFormat(64, 48, 1), 0u);
    std::vector<std::uint8_t> frame(64 * 48 * 3 / 2, 128);
    EXPECT_EQ(media::Morvane_SendFrameNV12(frame.data(), 64, 48, 64), 0u);
}

}  // namespace
