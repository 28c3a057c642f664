#pragma once

#include <memory>
#include <string>

// Asking the person at the desktop a question when a program without
// windows of its own must: a message with a caption, an error sign and the
// buttons OK, or Retry and Cancel.
namespace platform {

enum class PromptButtons {
    Ok = 1,
    RetryCancel,
};

enum class PromptAnswer {
    NotAsked = 1,  // nobody could be asked (no display, connection lost)
    Ok,
    Retry,
    Cancel,
};

struct PromptMessage {
    std::string caption;  // UTF-8
    std::string text;     // UTF-8; "\n" breaks lines, long lines wrap
    PromptButtons buttons = PromptButtons::Ok;
};

// Threads: one thread at a time per object.
class MessagePrompt {
public:
    MessagePrompt() = default;
    virtual ~MessagePrompt() = default;
    MessagePrompt(const MessagePrompt&) = delete;
    MessagePrompt& operator=(const MessagePrompt&) = delete;
    MessagePrompt(MessagePrompt&&) = delete;
    MessagePrompt& operator=(MessagePrompt&&) = delete;

    // Shows the message and blocks until it is answered. Closing the message
    // counts as Cancel (Retry/Cancel) or OK.
    virtual PromptAnswer ask(const PromptMessage& message) = 0;
};

// The environment variable that names a script of answers (see
// ScriptedMessagePrompt::fromScriptFile); for tests of programs that ask.
inline constexpr char kPromptScriptVariable[] = "OZRA_PROMPT_SCRIPT";

// The prompt of this process: the scripted one when OZRA_PROMPT_SCRIPT names
// a file, else a message box on the X server named by DISPLAY, else one that
// asks nobody and answers NotAsked.
std::unique_ptr<MessagePrompt> createMessagePrompt();

const char* promptAnswerName(PromptAnswer answer);

}  // namespace platform
