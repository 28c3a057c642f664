/*
 * Checks reading and renaming of the virtual device against a file-backed registry. installDevice
 * fills in a device node, its capture and render endpoints and an unrelated device; the engine
 * then works on the same folders, and get reads back what it stored. The tests cover truncation,
 * the fallback name, which keys a rename touches, a refused write and an absent device. The
 * registry must be filled before the engine call under test.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Win32Error.h"
#include "vmic/DeviceDatabase.h"
#include "vmic/naming/DeviceNaming.h"
#include "vmic/tests/support/EngineFixture.h"

namespace {

using namespace vmic;
using platform::RegistryHive;
using platform::RegistryValue;
using platform::RegistryView;

// Longer than the smallest capacities used below but well within 64, so the same name serves for
// cut and full reads.
constexpr const char* kFortyCharacters = "Teskar Virtual Microphone Array (Studio)";

class DeviceNamingTest : public vmic::test::EngineFixture {
protected:
    // A new store over the same two folders is built per call, so reads go to what the engine has
    // written there.
    platform::RegistryStore store() const {
        return platform::RegistryStore(registryFolder + "/user", registryFolder + "/machine");
    }
    void set(const std::string& path, const char* name, const std::string& value) const {
        ASSERT_EQ(store().setValue(RegistryHive::LocalMachine, RegistryView::Default, path, name,
                                   RegistryValue::string(value)),
                  0u);
    }
    std::string get(const std::string& path, const char* name) const {
        return store()
            .getValue(RegistryHive::LocalMachine, RegistryView::Default, path, name)
            .value.text;
    }

    // Another device first, then ours (its id in lower case, second in the
    // list), and endpoints of both.
    void installDevice(bool withFriendlyName = true) {
        const std::string root(devicedb::kEnumRootKey);
        set(root + "\\AUDIO\\0000", "HardwareID", "ROOT\\SomethingElse");
        set(root + "\\AUDIO\\0000", "FriendlyName", "Other device");
        set(node, "HardwareID", "ROOT\\TeskarAudioDriverLegacy\nroot\\teskaraudiodriver");
        set(node, "DeviceDesc", "Teskar Audio Driver");
        // Without this value the node still has its DeviceDesc, which is the name the fallback
        // test expects.
        if (withFriendlyName) {
            set(node, "FriendlyName", kFortyCharacters);
        }
        set(capture, "DeviceInstanceId", "ROOT\\MEDIA\\0001");
        set(capture, "FriendlyName", "Microphone");
        set(render, "DeviceInstanceId", "root\\media\\0001");
        set(render, "FriendlyName", "Speakers");
        set(foreign, "DeviceInstanceId", "ROOT\\AUDIO\\0000");
        set(foreign, "FriendlyName", "Foreign microphone");
    }

    // Endpoints refer to this node by its instance id ROOT\MEDIA\0001. The capture endpoint stores
    // it in upper case and the render endpoint in lower case, so matching has to ignore case.
    const std::string node = std::string(devicedb::kEnumRootKey) + "\\MEDIA\\0001";
    const std::string capture =
        std::string(devicedb::kCaptureEndpointsKey) + "\\{0.0.1.00000000}.{aaaa}";
    const std::string render =
        std::string(devicedb::kRenderEndpointsKey) + "\\{0.0.0.00000000}.{bbbb}";
    // Sits under the same capture key as our endpoint and differs by its instance id, so a rename
    // that took in the whole key would be caught.
    const std::string foreign =
        std::string(devicedb::kCaptureEndpointsKey) + "\\{0.0.1.00000000}.{cccc}";
};

TEST_F(DeviceNamingTest, ReadTruncatesToTheCapacity) {
    installDevice();
    struct Case {
        int capacity;
        std::wstring expected;
    } cases[] = {{1, L""}, {10, L"Teskar Vi"}, {64, L"Teskar Virtual Microphone Array (Studio)"}};
    for (const auto& c : cases) {
        wchar_t buffer[64];
        // The capacity counts the terminator: 10 leaves nine characters, "Teskar Vi", and 1 leaves
        // an empty string.
        ASSERT_EQ(engine->getDeviceName(buffer, c.capacity), 0);
        EXPECT_EQ(std::wstring(buffer), c.expected) << c.capacity;
    }
}

TEST_F(DeviceNamingTest, ReadFallsBackToTheDescription) {
    installDevice(false);
    wchar_t buffer[64];
    ASSERT_EQ(engine->getDeviceName(buffer, 64), 0);
    EXPECT_EQ(std::wstring(buffer), L"Teskar Audio Driver");
}

TEST_F(DeviceNamingTest, RenameReachesTheNodeAndItsEndpointsOnly) {
    installDevice();
    ASSERT_EQ(engine->setDeviceName(L"Podcast Mic \u00e9"), 0);
    EXPECT_EQ(MicEngine::lastError(), 0);
    // The one wide character is stored as the two UTF-8 bytes c3 a9, and the read at the end has
    // to turn them back.
    EXPECT_EQ(get(node, "FriendlyName"), "Podcast Mic \xc3\xa9");
    EXPECT_EQ(get(capture, "FriendlyName"), "Podcast Mic \xc3\xa9");
    EXPECT_EQ(get(render, "FriendlyName"), "Podcast Mic \xc3\xa9");
    EXPECT_EQ(get(foreign, "FriendlyName"), "Foreign microphone");
    wchar_t buffer[64];
    ASSERT_EQ(engine->getDeviceName(buffer, 64), 0);
    EXPECT_EQ(std::wstring(buffer), L"Podcast Mic \u00e9");
}

TEST_F(DeviceNamingTest, RenameWithoutTheRightChangesNothing) {
    installDevice();
    // Injected after installDevice, whose own writes would otherwise meet the failure.
    platform::RegistryStore::injectWriteFailures(platform::win32::kAccessDenied, 1);
    EXPECT_EQ(engine->setDeviceName(L"Hacked"), MicResultAccessDenied);
    EXPECT_EQ(MicEngine::lastError(), kAccessDenied);
    EXPECT_EQ(get(node, "FriendlyName"), kFortyCharacters);
    // The endpoint keeps its old name too, so a refused rename leaves no half-renamed device
    // behind.
    EXPECT_EQ(get(capture, "FriendlyName"), "Microphone");
}

TEST_F(DeviceNamingTest, AbsentDeviceIsNotFound) {
    // Starts non-empty so that the check for a terminator proves the failed read cleared the
    // buffer.
    wchar_t buffer[8] = L"x";
    EXPECT_EQ(engine->getDeviceName(buffer, 8), MicResultDeviceNotFound);
    EXPECT_EQ(MicEngine::lastError(), kNotFound);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(engine->setDeviceName(L"Name"), MicResultDeviceNotFound);
    EXPECT_EQ(MicEngine::lastError(), kNotFound);
    // No device is installed here, yet a null pointer reports a bad argument rather than a missing
    // device, so arguments are judged first.
    EXPECT_EQ(engine->setDeviceName(nullptr), MicResultInvalidArgument);
    EXPECT_EQ(engine->getDeviceName(nullptr, 8), MicResultInvalidArgument);
}

}  // namespace
