/*
 * Exercises identifiers, class activation and the per-thread count, using a real server library
 * that sits beside the test executable. The activation tests run against a registry in a temporary
 * folder: the server registers itself through its own export, is activated through the registry,
 * and is unregistered again. Other cases cover missing and broken registrations and the result
 * codes they lead to.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/Win32Error.h"
#include "platform/com/ClassActivation.h"
#include "platform/com/Guid.h"
#include "platform/com/tests/TestInterfaces.h"
#include "platform/dl/DynamicLibrary.h"
#include "platform/dl/ModulePath.h"

namespace {

using namespace platform::com;
using platform::DynamicLibrary;
using platform::RegistryView;

// Points OZRA_REGISTRY_DIR at a new empty folder for each test, so registrations do not carry over
// from one test to the next.
class ComTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ozra-com-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("OZRA_REGISTRY_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("OZRA_REGISTRY_DIR");
        std::filesystem::remove_all(dir_);
    }
    static std::string serverPath() {
        return platform::executableFolder() + "/libozra_com_testserver.so";
    }
    std::string dir_;
};

TEST(Guid, TextFormRoundTripsAndRejectsBadText) {
    const Guid g =
        makeGuid(0xF0EC7409, 0xFF00, 0x45C4, 0xAB, 0xBF, 0xAD, 0xB1, 0x3F, 0xEE, 0x53, 0xC4);
    EXPECT_EQ(g.toString(), "{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}");
    EXPECT_EQ(Guid::parse("{f0ec7409-ff00-45c4-abbf-adb13fee53c4}"), g);
    EXPECT_EQ(Guid::parse("F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4"), g);
    // The fourth text keeps the full length of 38 but has a hyphen moved to the end, so it passes
    // the length check and must fail on the hyphen expected after the first group. The last one is
    // a digit short.
    const char* bad[] = {"",
                         "{}",
                         "{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4",
                         "{F0EC7409FF00-45C4-ABBF-ADB13FEE53C4-}",
                         "{G0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}",
                         "F0EC7409-FF00-45C4-ABBF-ADB13FEE53C"};
    for (const char* text : bad) {
        EXPECT_FALSE(Guid::parse(text).has_value()) << text;
    }
    EXPECT_EQ(hresultFromWin32(0), kOk);
    // 5 | 0x80070000 = 0x80070005, the same number as kAccessDenied.
    EXPECT_EQ(static_cast<std::uint32_t>(hresultFromWin32(5)), 0x80070005u);
}

TEST_F(ComTest, UnregisteredClassIsReported) {
    // Starts non-null to show that a failed call clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(createInstance(comtest::kClsidCounter, nullptr, comtest::kIidCounter, &out),
              kClassNotRegistered);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ComTest, RegisterActivateUnregister) {
    // Loaded directly to reach the registration exports; activation below finds the library
    // through the registry instead.
    auto server = DynamicLibrary::load(serverPath());
    ASSERT_NE(server.library, nullptr);
    auto registerServer = server.library->function<DllRegisterServerFn>("DllRegisterServer");
    auto unregisterServer = server.library->function<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), kOk);
    EXPECT_EQ(registeredServerPath(comtest::kClsidCounter),
              std::filesystem::canonical(serverPath()).string());
    // The other view knows nothing of it.
    EXPECT_EQ(registeredServerPath(comtest::kClsidCounter, RegistryView::View32), "");

    // Declared after `server`, so it is released before that handle is destroyed.
    ComPtr<comtest::ICounter> counter;
    ASSERT_EQ(
        createInstance(comtest::kClsidCounter, nullptr, comtest::kIidCounter, counter.putVoid()),
        kOk);
    EXPECT_EQ(counter->next(), 1);
    // The second value shows that the state lives in the object between calls.
    EXPECT_EQ(counter->next(), 2);
    ComPtr<IUnknown> asUnknown = ComPtr<IUnknown>::query(counter.get(), kIidUnknown);
    EXPECT_TRUE(asUnknown);
    void* none = nullptr;
    // The counter object is not its own factory, so asking it for the factory interface must fail
    // and leave the pointer null.
    EXPECT_EQ(counter->queryInterface(kIidClassFactory, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);

    ComPtr<IUnknown> aggregated;
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(comtest::kClsidCounter, kIidClassFactory, factory.putVoid()), kOk);
    // A non-null outer object is refused before the entry's create function is called; which
    // object is passed does not matter.
    EXPECT_EQ(factory->createInstance(asUnknown.get(), kIidUnknown, aggregated.putVoid()),
              kNoAggregation);
    const Guid otherClass = makeGuid(0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB);
    // Calls the export directly because getClassObject would stop at the registry with
    // kClassNotRegistered. Here the server's own table has to reject the id.
    EXPECT_EQ(DllGetClassObjectFn(server.library->symbol("DllGetClassObject"))(
                  &otherClass, &kIidClassFactory, aggregated.putVoid()),
              kClassNotAvailable);

    ASSERT_EQ(unregisterServer(), kOk);
    EXPECT_EQ(unregisterServer(), kOk);  // a missing key counts as removed
    EXPECT_EQ(registeredServerPath(comtest::kClsidCounter), "");
}

TEST_F(ComTest, BrokenRegistrationsGiveLoaderCodes) {
    const Guid clsid = comtest::kClsidCounter;
    struct Case {
        std::string path;
        HResult expected;
    } cases[] = {
        {dir_ + "/missing.so", hresultFromWin32(platform::win32::kFileNotFound)},
        {platform::executablePath(), hresultFromWin32(platform::win32::kModNotFound)},
    };
    // A path with no file gives the file-not-found code, while the test executable exists but
    // cannot be loaded as a library and gives the module code. Registration succeeds for both,
    // since it stores the path without checking it; the second case overwrites the first.
    for (const Case& c : cases) {
        ASSERT_EQ(registerInprocServer(clsid, "x", c.path, "Both", RegistryView::Default), kOk);
        ComPtr<IUnknown> out;
        EXPECT_EQ(createInstance(clsid, nullptr, kIidUnknown, out.putVoid()), c.expected) << c.path;
    }
}

TEST(ComThread, InitializeCountsPerThread) {
    EXPECT_EQ(initializeThread(), kOk);
    EXPECT_EQ(initializeThread(), kFalse);
    uninitializeThread();
    uninitializeThread();
    // The count went 1, 2, 1, 0, so this call is a first one again.
    EXPECT_EQ(initializeThread(), kOk);
    // Leaves the count at zero for later tests on the same thread.
    uninitializeThread();
}

}  // namespace
