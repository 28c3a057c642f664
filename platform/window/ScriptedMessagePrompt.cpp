/*
 * Replays a fixed list of answers: fromScriptFile() turns lines into answers, and ask() records
 * its message and takes the answer at the same position. The count of recorded messages is the
 * only cursor, so the list itself is never changed. The transcript is reopened in append mode for
 * each message, so entries of earlier runs stay.
 */
#include "platform/window/ScriptedMessagePrompt.h"

#include <fstream>

namespace platform {

ScriptedMessagePrompt::ScriptedMessagePrompt(std::vector<PromptAnswer> answers,
                                             std::string transcriptPath)
    : answers_(std::move(answers)), transcriptPath_(std::move(transcriptPath)) {
}

std::unique_ptr<ScriptedMessagePrompt> ScriptedMessagePrompt::fromScriptFile(
    const std::string& scriptPath) {
    std::vector<PromptAnswer> answers;
    std::ifstream script(scriptPath);
    for (std::string line; std::getline(script, line);) {
        // getline() removes only the newline, so a script with CRLF line ends would otherwise
        // match no answer.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A blank line still takes a turn: "ok", "", "retry" give Ok, NotAsked, Retry.
        answers.push_back(line == "ok"       ? PromptAnswer::Ok
                          : line == "retry"  ? PromptAnswer::Retry
                          : line == "cancel" ? PromptAnswer::Cancel
                                             : PromptAnswer::NotAsked);
    }
    return std::make_unique<ScriptedMessagePrompt>(std::move(answers), scriptPath + ".shown");
}

PromptAnswer ScriptedMessagePrompt::ask(const PromptMessage& message) {
    // Taken before the push, so the first message gets index 0.
    const std::size_t index = shown_.size();
    shown_.push_back(message);
    const PromptAnswer answer = index < answers_.size() ? answers_[index] : PromptAnswer::NotAsked;
    if (!transcriptPath_.empty()) {
        std::ofstream transcript(transcriptPath_, std::ios::app);
        transcript << "--- " << message.caption << " ("
                   << (message.buttons == PromptButtons::Ok ? "ok" : "retry-cancel") << ")\n"
                   << message.text << "\n--- answer: " << promptAnswerName(answer) << "\n";
    }
    return answer;
}

}  // namespace platform
