/*
 * Builds the two bilingual failure messages, brings the old program back and turns system error
 * codes into text. Both messages take the same path: a fixed text whose %1 marks are filled in by
 * replaceAll, once in the English half and once in the Chinese half. The restart reports its
 * outcome in the log as well as in its result, so showStopFailureAndRestart can drop that result.
 */
#include "launcher/OldApplication.h"

#include <filesystem>

#include "launcher/LauncherLog.h"
#include "platform/base/Win32Error.h"
#include "platform/process/Process.h"
#include "platform/window/MessagePrompt.h"

namespace launcher {
namespace {

std::string replaceAll(std::string text, const std::string& placeholder, const std::string& value) {
    // The search goes on behind the inserted value, so a path that itself contains %1 stays as it
    // is: with a%1b put in at 0, the next search starts at 4.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

}  // namespace

std::string stopFailureText(const std::string& installerPath) {
    return replaceAll(
        "The old Morvane processes could not be stopped safely.\n\nThe downloaded installer was "
        "preserved at:\n%1\n\nMorvane will be restarted.\n\n旧版 Morvane "
        "进程未能安全结束。安装包已保留：\n%1\n\n现在将重新启动旧版本。",
        "%1", installerPath);
}

std::string startFailureText(const std::string& errorText) {
    return replaceAll(
        "The Morvane installer could not be started.\n\n%1\n\nRetry starts it again. Cancel "
        "restarts the old Morvane and preserves the downloaded installer.\n\nMorvane "
        "安装程序未能启动。\n\n%1\n\n点击“重试”再次启动；点击“取消”将恢复运行旧版本并保留安装包。",
        "%1", errorText);
}

bool restartOldApplication(const std::string& path) {
    platform::SpawnOptions options;
    options.program = path;
    options.workingDirectory = std::filesystem::path(path).parent_path().string();
    options.detached = true;
    int error = 0;
    platform::Process restarted = platform::Process::spawn(options, nullptr, &error);
    if (!restarted.valid()) {
        // The spawn error is an errno value; the log gets its Win32 counterpart, the numbering
        // that systemErrorText also takes.
        launcherLog("Restart old application failed, error=" +
                    std::to_string(platform::win32::fromErrno(error)));
        return false;
    }
    launcherLog("Old application restarted: " + path);
    return true;
}

void showStopFailureAndRestart(platform::MessagePrompt& prompt, const std::string& mainPath,
                               const std::string& installerPath) {
    prompt.ask({kMessageCaption, stopFailureText(installerPath), platform::PromptButtons::Ok});
    restartOldApplication(mainPath);
}

std::string systemErrorText(std::uint32_t code) {
    std::string text = platform::win32::errorText(code);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace launcher
