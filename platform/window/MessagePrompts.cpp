/*
 * Picks a prompt from the environment at each call and gives answers their text form, which the
 * scripted prompt also writes to its transcript. A variable that is set but empty counts as unset.
 * No connection is tried here, so an unreachable display shows only later, as NotAsked from ask().
 */
#include <cstdlib>

#include "platform/window/MessagePrompt.h"
#include "platform/window/ScriptedMessagePrompt.h"
#include "platform/window/X11MessageBox.h"

namespace platform {
namespace {

class NobodyToAsk : public MessagePrompt {
public:
    PromptAnswer ask(const PromptMessage&) override { return PromptAnswer::NotAsked; }
};

}  // namespace

std::unique_ptr<MessagePrompt> createMessagePrompt() {
    const char* script = std::getenv(kPromptScriptVariable);
    if (script != nullptr && script[0] != '\0') {
        return ScriptedMessagePrompt::fromScriptFile(script);
    }
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') {
        return std::make_unique<X11MessageBox>(display);
    }
    return std::make_unique<NobodyToAsk>();
}

const char* promptAnswerName(PromptAnswer answer) {
    switch (answer) {
        case PromptAnswer::NotAsked:
            return "not-asked";
        case PromptAnswer::Ok:
            return "ok";
        case PromptAnswer::Retry:
            return "retry";
        case PromptAnswer::Cancel:
            return "cancel";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "not-asked";
}

}  // namespace platform
