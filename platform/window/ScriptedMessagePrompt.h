#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/MessagePrompt.h"

namespace platform {

// A prompt that a script answers instead of a person: the test double of
// the message box. The n-th message shown takes the n-th answer; when the
// answers run out, nobody is asked (NotAsked). Every message is kept, and
// also appended to the transcript file when one is named:
//
//   --- <caption> (ok | retry-cancel)
//   <text>
//   --- answer: <ok | retry | cancel | not-asked>
class ScriptedMessagePrompt : public MessagePrompt {
public:
    explicit ScriptedMessagePrompt(std::vector<PromptAnswer> answers,
                                   std::string transcriptPath = {});

    // Answers from the lines of the file at `scriptPath` ("ok", "retry",
    // "cancel"; any other line is NotAsked), transcript "<scriptPath>.shown".
    // A missing script file gives no answers.
    static std::unique_ptr<ScriptedMessagePrompt> fromScriptFile(const std::string& scriptPath);

    PromptAnswer ask(const PromptMessage& message) override;

    const std::vector<PromptMessage>& shown() const { return shown_; }

private:
    std::vector<PromptAnswer> answers_;
    std::string transcriptPath_;
    std::vector<PromptMessage> shown_;
};

}  // namespace platform
