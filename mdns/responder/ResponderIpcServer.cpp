/*
 * Serves the command pipe on a thread of its own, one client at a time, and carries out each
 * command on the MdnsResponder. run() accepts a client, serve() assembles its lines and
 * handleCommand() executes and answers them. running_ keeps these loops going, while quit_
 * releases the thread blocked in waitForQuit(); QUIT changes both, and so does a pipe that cannot
 * be opened. After such an end the thread object still has to be joined, which stop() or the next
 * start() does.
 */
#include "mdns/responder/ResponderIpcServer.h"

#include <system_error>
#include <vector>

#include <pthread.h>

#include "mdns/responder/DiagnosticLog.h"
#include "mdns/responder/MdnsResponder.h"
#include "mdns/responder/PipeCommand.h"

namespace mdns {
namespace {

// Each reply ends in a line feed, so a client can read it as one line.
constexpr char kReplyPong[] = "PONG\n";
constexpr char kReplyOk[] = "OK\n";
constexpr char kReplyTooLarge[] = "ERR command too large\n";
constexpr char kReplyBadRegister[] = "ERR bad REGISTER line\n";
constexpr char kReplyTxtRefused[] = "ERR TXT item over 255 bytes refused\n";
constexpr char kReplyUnknown[] = "ERR unknown command\n";
constexpr char kReplyTooManyServices[] = "ERR too many services\n";

}  // namespace

ResponderIpcServer::~ResponderIpcServer() {
    stop();
}

// True means that the thread was started, not that the pipe is open: listening happens in run(),
// and a failure there shows as waitForQuit() returning.
bool ResponderIpcServer::start(const std::string& pipeName) {
    if (running_) {
        return true;
    }
    // A run that ended by itself leaves a joinable thread, and assigning over one would terminate
    // the process. A thread cannot join itself, hence the refusal.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            return false;
        }
        thread_.join();
    }
    pipeName_ = pipeName;
    pipe_.rearm();
    // Left over from an earlier run, a true value would make waitForQuit() return at once.
    quit_ = false;
    running_ = true;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        running_ = false;
        return false;
    }
    return true;
}

void ResponderIpcServer::stop() {
    // Cleared before the wake, so that the released thread finds it false and leaves its loop.
    // quit_ is not touched here.
    running_ = false;
    // Releases a server thread waiting for a client.
    pipe_.wake();
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) {
        return;
    }
    thread_.join();
}

void ResponderIpcServer::setQuit() {
    {
        // The lock is needed although quit_ is atomic: without it the change could fall between
        // the waiter's test and its sleep, and the notification would be lost.
        std::lock_guard lock(quitMutex_);
        quit_ = true;
    }
    quitChanged_.notify_all();
}

void ResponderIpcServer::waitForQuit() {
    std::unique_lock lock(quitMutex_);
    quitChanged_.wait(lock, [this] { return quit_.load(); });
}

void ResponderIpcServer::run() {
    pthread_setname_np(pthread_self(), "mdns-pipe");
    // One listening socket for the whole run; clients queue behind the one
    // being served, as they would wait for the next pipe instance.
    if (pipe_.listen(pipeName_) != platform::PipeServerError::None) {
        // Without setQuit() the thread in waitForQuit() would wait for a server that never came
        // up.
        running_ = false;
        setQuit();
        return;
    }
    diagnosticLog(1, "IPC server listening: %s", pipe_.path().c_str());
    while (running_) {
        platform::PipeConnection connection = pipe_.accept();
        if (!connection.isOpen()) {
            continue;
        }
        serve(connection);
        connection.close();
        if (quit_) {
            break;
        }
    }
    pipe_.close();
    running_ = false;
}

void ResponderIpcServer::serve(platform::PipeConnection& connection) {
    // Clients are served in turn, so a silent one would otherwise hold up those queued behind it.
    connection.setReadTimeout(idleLimitMs_);
    PipeLineAssembler assembler;
    char chunk[kPipeReadChunkBytes];
    std::vector<std::string> lines;
    bool keepReading = true;
    while (keepReading && running_) {
        long n = connection.readSome(chunk, sizeof(chunk));
        if (n <= 0) {
            break;
        }
        lines.clear();
        if (assembler.feed(std::string_view(chunk, static_cast<std::size_t>(n)), lines) ==
            PipeLineAssembler::Feed::TooLarge) {
            // The assembler has dropped its pending bytes, so the next chunk could begin in the
            // middle of a command; the client is let go instead.
            connection.writeAll(kReplyTooLarge);
            return;
        }
        for (const std::string& line : lines) {
            handleCommand(connection, line);
            // QUIT clears running_, and lines that arrived behind it are not executed.
            if (!running_) {
                keepReading = false;
                break;
            }
        }
    }
    // A last command needs no line feed: "PING" followed by the end of input is still answered.
    std::string rest = assembler.takePending();
    if (!rest.empty() && running_) {
        handleCommand(connection, rest);
    }
}

void ResponderIpcServer::handleCommand(platform::PipeConnection& connection,
                                       const std::string& line) {
    PipeCommand command = parsePipeCommand(line);
    if (command.kind == PipeCommandKind::Empty) {
        return;
    }
    diagnosticLog(1, "IPC: %s", command.line.c_str());
    switch (command.kind) {
        case PipeCommandKind::Ping:
            connection.writeAll(kReplyPong);
            break;
        case PipeCommandKind::Register: {
            RegisterRequest& r = command.registration;
            const HostIdentity& identity = responder_.identity();
            ResponderService service;
            // With name "studio-334455" and MAC "001122334455", "_raop._tcp.local." gives
            // "001122334455@studio-334455._raop._tcp.local." and other types give "studio-334455."
            // plus the type. The result depends on the type alone, so registering a type again
            // replaces its port and TXT items.
            service.instance = r.type.find("_raop._tcp.local.") != std::string::npos
                                   ? identity.mac + "@" + identity.name + "." + r.type
                                   : identity.name + "." + r.type;
            service.type = r.type;
            service.targetHost = identity.host;
            service.port = r.port;
            service.txtItems = std::move(r.txtItems);
            service.ttl = 120;
            if (!responder_.addOrReplaceService(std::move(service))) {
                connection.writeAll(kReplyTooManyServices);
                break;
            }
            responder_.announceAll();
            // The service is registered and announced without the refused items. When none was
            // refused, nothing is written back.
            if (!r.refusedKeys.empty()) {
                connection.writeAll(kReplyTxtRefused);
            }
            break;
        }
        case PipeCommandKind::BadRegister:
            connection.writeAll(kReplyBadRegister);
            break;
        case PipeCommandKind::UnregisterAll:
            responder_.goodbyeAll();
            responder_.clearServices();
            break;
        case PipeCommandKind::Quit:
            // The order counts: goodbyes need the list and the open sockets, so clearing and
            // stopping follow. stop() joins the listen thread, not this one. The reply is written
            // before setQuit() lets the waiting thread begin its teardown, which then finds no
            // services left and sends no second goodbye.
            responder_.goodbyeAll();
            responder_.clearServices();
            responder_.stop();
            connection.writeAll(kReplyOk);
            running_ = false;
            setQuit();
            break;
        case PipeCommandKind::Unknown:
            connection.writeAll(kReplyUnknown);
            break;
        case PipeCommandKind::Empty:
            break;
    }
}

}  // namespace mdns
