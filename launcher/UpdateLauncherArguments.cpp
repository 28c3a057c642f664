/*
 * Turns the launcher's argument list into typed values and checks them in two stages. Parsing
 * looks at the text alone and either fills the arguments or leaves them empty, with a failure code
 * and a log line. The path check comes second, because it needs the parsed values and touches the
 * file system.
 */
#include "launcher/UpdateLauncherArguments.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace launcher {
namespace {

// Decimal digits only (no sign, no spaces), at most 4294967295.
std::optional<std::uint32_t> parseProcessId(const std::string& text) {
    std::uint64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // The empty test comes first because front() is undefined on an empty string.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(first, last, value);
    // Each test catches another input: a number beyond 64 bits sets ec, 12x leaves end before
    // last, and 4294967296 fits the 64-bit value but exceeds the id range.
    if (ec != std::errc() || end != last || value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

bool isFile(const std::string& path, std::uintmax_t minimumSize) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // If the file vanishes between the two calls, file_size returns the largest possible value,
    // which would pass the size test; ec is what refuses it.
    return !ec && size >= minimumSize;
}

}  // namespace

ParsedArguments parseUpdateLauncherArguments(const std::vector<std::string>& arguments) {
    ParsedArguments result;
    // The count is tested first, since elements 0 to 6 are then read by plain index.
    if (arguments.size() != kArgumentCount || arguments[0] != kProtocolArgument) {
        result.failure = UpdateLauncherExitCode::BadArguments;
        result.logLine = "Invalid launcher protocol or arguments";
        return result;
    }
    const std::optional<std::uint32_t> mainPid = parseProcessId(arguments[1]);
    const std::optional<std::uint32_t> hostPid = parseProcessId(arguments[2]);
    if (!mainPid || !hostPid || *mainPid == 0) {
        result.failure = UpdateLauncherExitCode::BadProcessId;
        result.logLine = "Invalid process id argument";
        return result;
    }
    UpdateLauncherArguments parsed;
    parsed.mainPid = *mainPid;
    parsed.responderHostPid = *hostPid;
    parsed.readyEventName = arguments[3];
    parsed.installerPath = arguments[4];
    parsed.mainProgramPath = arguments[5];
    parsed.responderHostPath = arguments[6];
    result.arguments = std::move(parsed);
    return result;
}

bool updateLauncherPathsValid(const UpdateLauncherArguments& arguments) {
    return isFile(arguments.installerPath, 1) && isFile(arguments.mainProgramPath, 0) &&
           isFile(arguments.responderHostPath, 0);
}

}  // namespace launcher
