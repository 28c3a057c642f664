/*
 * Turns a recipe into an MP4 in stages (encoded stream, elementary file, ffmpeg mux) and runs the
 * sender script as a child process. The sender prints one JSON object per line; waitForStep
 * searches that text as it grows, while steps() parses it line by line.
 */
#include "airplay/tests/support/SenderRun.h"

#include <sstream>

#include <QJsonDocument>

namespace airplay::testing {

// An early return leaves the path empty, which makes ok() false, so the caller has one check for a
// failure at any stage.
Mp4Clip makeMp4Clip(const media::testing::StreamRecipe& recipe, const std::string& folder,
                    const std::string& name) {
    Mp4Clip clip;
    clip.stream = media::testing::makeStream(recipe);
    if (!clip.stream.ok()) {
        return clip;
    }
    const bool hevc = recipe.encoder == "libx265";
    const std::string elementary = folder + "/" + name + (hevc ? ".hevc" : ".h264");
    if (!media::testing::writeElementaryStream(clip.stream, elementary)) {
        return clip;
    }
    const std::string mp4 = folder + "/" + name + ".mp4";
    // The rate stands before -i because a raw elementary stream carries no container timestamps;
    // ffmpeg derives them from it.
    std::vector<std::string> args = {
        "ffmpeg", "-v",       "error", "-y",  "-r", std::to_string(recipe.fps),
        "-i",     elementary, "-c",    "copy"};
    if (hevc) {
        args.insert(args.end(), {"-tag:v", "hvc1"});
    }
    args.push_back(mp4);
    if (media::testing::runTestProgram(args, 120000) == 0) {
        clip.path = mp4;
    }
    return clip;
}

std::string senderPython() {
    return OZRA_AIRPLAY_PYTHON;
}

std::string senderScript() {
    return OZRA_AIRPLAY_SENDER;
}

namespace {
std::vector<std::string> commandLine(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& prefix) {
    std::vector<std::string> line = prefix;
    line.push_back(senderPython());
    line.push_back(senderScript());
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}
}  // namespace

SenderRun::SenderRun(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& prefix)
    : process_(std::make_unique<media::testing::TestProcess>(commandLine(arguments, prefix))) {
}

bool SenderRun::waitForStep(const std::string& step, int timeoutMs) {
    // The needle must match the sender's JSON spacing exactly, with one blank after the colon.
    // Output that is already there is searched first.
    const std::string needle = "\"step\": \"" + step + "\"";
    return process_->output().find(needle) != std::string::npos ||
           process_->waitForOutput(needle, timeoutMs);
}

int SenderRun::wait(int timeoutMs) {
    // The process can end before its last output has been read, so the exit code is kept while the
    // output gets up to 2000 ms more.
    const int code = process_->wait(timeoutMs);
    // What the sender wrote before it ended (the pipe reports its end).
    process_->waitForOutput("\x01\x02", 2000);
    return code;
}

std::map<std::string, QJsonObject> SenderRun::steps() const {
    std::map<std::string, QJsonObject> out;
    std::istringstream lines(process_->output());
    std::string line;
    while (std::getline(lines, line)) {
        // A line that is not a JSON object parses to an empty object and is skipped, so other
        // output may be mixed in.
        const QJsonObject step = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (step.contains(QStringLiteral("step"))) {
            out[step.value(QStringLiteral("step")).toString().toStdString()] = step;
        }
    }
    return out;
}

}  // namespace airplay::testing
