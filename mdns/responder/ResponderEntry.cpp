// The two exports of the responder library. StartResponderW holds the
// per-user instance lock of its pipe name, runs MdnsResponder (listen thread)
// and ResponderIpcServer (pipe thread), waits on the calling thread for the
// pipe's quit flag and tears both down again.
#include <memory>
#include <mutex>
#include <string>

#include "mdns/ResponderApi.h"
#include "mdns/responder/CommandLine.h"
#include "mdns/responder/DiagnosticLog.h"
#include "mdns/responder/MdnsResponder.h"
#include "mdns/responder/ResponderIpcServer.h"
#include "platform/base/TextCodec.h"
#include "platform/pipe/InstanceLock.h"
#include "platform/pipe/PipeClient.h"

namespace {

// Process-wide state, one of each per process. Guarded by stateMutex; only
// the thread inside StartResponderW creates and destroys them.
std::mutex stateMutex;
std::unique_ptr<platform::InstanceLock> instanceLock;
std::unique_ptr<mdns::MdnsResponder> responder;
std::unique_ptr<mdns::ResponderIpcServer> ipcServer;

std::string commandLineText(const wchar_t* commandLine) {
    return commandLine == nullptr ? std::string() : platform::utf8FromWide(commandLine);
}

void teardownResponder() {
    if (ipcServer) {
        ipcServer->stop();
    }
    if (responder) {
        responder->goodbyeAll();
        responder->stop();
    }
    ipcServer.reset();
    responder.reset();
    instanceLock.reset();
}

void runResponder(const std::string& commandLine) {
    std::unique_lock lock(stateMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return;  // another call of this process is running a responder
    }
    const std::string pipeName =
        mdns::parseCommandLineValue(commandLine, "/pipe=", mdns::kDefaultPipeName);
    const std::string logLevel = mdns::parseCommandLineValue(commandLine, "/log=", "info");

    instanceLock = std::make_unique<platform::InstanceLock>();
    switch (instanceLock->tryAcquire(mdns::kInstanceLockPrefix + pipeName)) {
        case platform::InstanceLockResult::Acquired:
            break;
        case platform::InstanceLockResult::AlreadyHeld:
            mdns::diagnosticLog(
                2, "Another instance is already running (pipe=%s). Skip starting a new one.",
                pipeName.c_str());
            instanceLock.reset();
            return;
        case platform::InstanceLockResult::Failed:
            instanceLock.reset();
            return;
    }
    mdns::diagnosticLog(1, "StartResponderW cmd='%s'", commandLine.c_str());
    mdns::diagnosticLog(1, "pipe=%s log=%s", pipeName.c_str(), logLevel.c_str());

    if (!responder) {
        responder = std::make_unique<mdns::MdnsResponder>();
    }
    if (!ipcServer) {
        ipcServer = std::make_unique<mdns::ResponderIpcServer>(*responder);
    }
    if (!responder->start() || !ipcServer->start(pipeName)) {
        teardownResponder();
        return;
    }
    ipcServer->waitForQuit();
    teardownResponder();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void StartResponderW(void* /*window*/,
                                                                       void* /*instance*/,
                                                                       const wchar_t* commandLine,
                                                                       int /*show*/) {
    try {
        runResponder(commandLineText(commandLine));
    } catch (...) {
        // Nothing crosses the library boundary; a failed start just returns.
    }
}

extern "C" __attribute__((visibility("default"))) void StopResponderW(void* /*window*/,
                                                                      void* /*instance*/,
                                                                      const wchar_t* commandLine,
                                                                      int /*show*/) {
    try {
        const std::string pipeName = mdns::parseCommandLineValue(commandLineText(commandLine),
                                                                 "/pipe=", mdns::kDefaultPipeName);
        platform::PipeConnection connection = platform::PipeClient::connect(pipeName);
        if (connection.isOpen()) {
            connection.writeAll("QUIT\n");
        }
    } catch (...) {
    }
}
