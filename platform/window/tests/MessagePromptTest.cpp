// The message prompts: the scripted double with its transcript, the choice
// of prompt from the environment, and the X message box driven by keys on
// a private X server.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/window/DesktopWindows.h"
#include "platform/window/MessagePrompt.h"
#include "platform/window/ScriptedMessagePrompt.h"
#include "platform/window/X11MessageBox.h"
#include "platform/window/tests/TestWindow.h"
#include "platform/window/tests/XvfbDisplay.h"

namespace {

using namespace std::chrono_literals;
using platform::PromptAnswer;
using platform::PromptButtons;
using platform::PromptMessage;

// X key symbols, not keycodes: sendKeyToWindow looks up the keycode that the server at hand
// assigns to each.
constexpr unsigned long kKeyEscape = 0xff1b;
constexpr unsigned long kKeyReturn = 0xff0d;
constexpr unsigned long kKeyTab = 0xff09;

// A file that cannot be opened reads as an empty string, so a missing transcript shows up as a
// failed comparison.
std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class TemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // picked.
        char folder[] = "/tmp/prompt-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
};

using ScriptedPrompt = TemporaryFolder;

TEST_F(ScriptedPrompt, AnswersInOrderAndWritesATranscript) {
    const std::string script = folder_ + "/answers";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the prompt reads it.
    std::ofstream(script) << "retry\ncancel\nmaybe\n";
    auto prompt = platform::ScriptedMessagePrompt::fromScriptFile(script);
    const PromptMessage message{"Caption", "first line\nsecond line", PromptButtons::RetryCancel};
    EXPECT_EQ(prompt->ask(message), PromptAnswer::Retry);
    EXPECT_EQ(prompt->ask(message), PromptAnswer::Cancel);
    // An unusable line still uses up its turn: three script lines serve three questions, and the
    // fourth finds nothing left.
    EXPECT_EQ(prompt->ask(message), PromptAnswer::NotAsked) << "an unknown line";
    EXPECT_EQ(prompt->ask({"Note", "done", PromptButtons::Ok}), PromptAnswer::NotAsked)
        << "answers ran out";
    // Questions that got no usable answer are recorded as well, hence four entries for three
    // script lines.
    ASSERT_EQ(prompt->shown().size(), 4u);
    EXPECT_EQ(readFile(script + ".shown"),
              "--- Caption (retry-cancel)\nfirst line\nsecond line\n--- answer: retry\n"
              "--- Caption (retry-cancel)\nfirst line\nsecond line\n--- answer: cancel\n"
              "--- Caption (retry-cancel)\nfirst line\nsecond line\n--- answer: not-asked\n"
              "--- Note (ok)\ndone\n--- answer: not-asked\n");
}

TEST_F(ScriptedPrompt, EnvironmentChoosesThePrompt) {
    const std::string script = folder_ + "/answers";
    std::ofstream(script) << "ok\n";
    setenv(platform::kPromptScriptVariable, script.c_str(), 1);
    EXPECT_EQ(platform::createMessagePrompt()->ask({"c", "t", PromptButtons::Ok}),
              PromptAnswer::Ok);
    unsetenv(platform::kPromptScriptVariable);
    unsetenv("DISPLAY");
    EXPECT_EQ(platform::createMessagePrompt()->ask({"c", "t", PromptButtons::Ok}),
              PromptAnswer::NotAsked)
        << "no script and no display: nobody to ask";
}

// A private X server named by DISPLAY for the test's message boxes.
class X11MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Held in an optional so that a test can end the server midway with reset(); the reset in
        // TearDown then does nothing.
        display_.emplace();
        if (!display_->available()) {
            GTEST_FAIL() << "Xvfb is not available";
        }
        // A copy, because tests still need the name after they have reset display_.
        name_ = display_->name();
        setenv("DISPLAY", name_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("DISPLAY");
        display_.reset();
    }
    // The box runs on a thread of this process, so its window carries this process's id. The
    // result is 0 when none appears within 30 seconds.
    std::uint32_t waitForBox(const std::string& caption) const {
        return platform::testing::waitForWindow(caption, getpid(), 30s);
    }

    std::optional<platform::testing::XvfbDisplay> display_;
    std::string name_;
};

// Drives one box per table row. The rows fix the keyboard rules: Return takes the first button,
// Tab moves on to the second, and Escape means Cancel where there is such a button and Ok where
// there is not.
TEST_F(X11MessageBoxTest, KeysAnswerTheBox) {
    struct Case {
        PromptButtons buttons;
        std::vector<unsigned long> keys;
        PromptAnswer expected;
    } cases[] = {
        {PromptButtons::RetryCancel, {kKeyEscape}, PromptAnswer::Cancel},
        {PromptButtons::RetryCancel, {kKeyReturn}, PromptAnswer::Retry},
        {PromptButtons::RetryCancel, {kKeyTab, kKeyReturn}, PromptAnswer::Cancel},
        {PromptButtons::Ok, {kKeyEscape}, PromptAnswer::Ok},
        {PromptButtons::Ok, {kKeyReturn}, PromptAnswer::Ok},
    };
    const std::string text =
        "The installer could not be started.\n\nA line long enough to be wrapped by the box "
        "at its readable width, /with/a/rather/long/path/to/some/installer/file.bin\n\n"
        "安装程序未能启动。点击“重试”再次启动；点击“取消”将恢复运行旧版本并保留安装包。";
    int round = 0;
    for (const Case& c : cases) {
        // A new caption each round, "Box 1", "Box 2" and so on, so the wait cannot pick up a
        // window left from the round before.
        const std::string caption = "Box " + std::to_string(++round);
        platform::X11MessageBox box(name_);
        // ask() blocks until the box is answered, so it runs on its own thread while this one
        // sends the keys. The lambda refers to box and caption, which are declared earlier and
        // therefore outlive the future.
        std::future<PromptAnswer> answer = std::async(std::launch::async, [&] {
            return box.ask({caption, text, c.buttons});
        });
        const std::uint32_t window = waitForBox(caption);
        const char* shots = std::getenv("OZRA_SCREENSHOT_DIR");
        if (shots != nullptr && round == 1) {
            display_->screenshot(std::string(shots) + "/message-box.png");
        }
        // Window 0 means the box never appeared; no key is sent then, and after a failed key the
        // remaining ones are skipped.
        bool sent = window != 0;
        for (unsigned long key : c.keys) {
            sent = sent && platform::testing::sendKeyToWindow(name_, window, key);
        }
        // FAIL leaves the function, and the destructor of a future from std::async blocks until
        // its thread is done. With the box still open that would hang the test.
        if (!sent || answer.wait_for(30s) != std::future_status::ready) {
            display_.reset();  // ends the box, so that the test can report
            FAIL() << caption << ": window " << window << ", keys sent " << sent;
        }
        EXPECT_EQ(answer.get(), c.expected) << caption;
    }
}

TEST_F(X11MessageBoxTest, LostServerMeansNobodyAnswered) {
    platform::X11MessageBox box(name_);
    std::future<PromptAnswer> answer = std::async(std::launch::async, [&] {
        return box.ask({"Lost", "text", PromptButtons::Ok});
    });
    // Kept in a variable and checked after the server is gone, so ask() can return even when the
    // box was never seen.
    const bool shown = waitForBox("Lost") != 0;
    display_.reset();  // the server ends while the box is open
    EXPECT_TRUE(shown);
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(answer.get(), PromptAnswer::NotAsked);
    // This time the server is gone before the box opens: name_ still holds the old display name,
    // and the answer has to be the same as for a connection lost midway.
    EXPECT_EQ(platform::X11MessageBox(name_).ask({"Gone", "text", PromptButtons::Ok}),
              PromptAnswer::NotAsked);
}

}  // namespace
