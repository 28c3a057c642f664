/*
 * Lets a sender play HLS video through this server. The server-info request creates the session,
 * the reverse request provides a connection for our own requests, and the play request asks the
 * sender for its master playlist over that connection. Each playlist comes back as an action
 * request, which stores it and asks for the next one, until all are held and the player is started
 * with a local URL. The player then fetches the rewritten playlists from here. All handlers share
 * the single hlsSession of the server.
 */
#include "airplay/server/HlsHandlers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>

#include <plist/plist.h>

#include "airplay/log/LibLog.h"
#include "airplay/log/TextUtils.h"
#include "airplay/net/SockUtils.h"
#include "airplay/server/DaemonRequest.h"
#include "airplay/server/DaemonResponse.h"
#include "airplay/server/Httpd.h"
#include "airplay/server/PlistBodies.h"
#include "airplay/server/RaopConnection.h"
#include "airplay/server/RaopInternal.h"

namespace airplay {

// State of one HLS playback. locationPrefix is what precedes "/master.m3u8" in the sender's URL,
// and localPrefix replaces it in the master playlist. nextMedia is the row to request next, so the
// reply being waited for belongs to row nextMedia - 1.
struct hls_session {
    struct Media {
        std::string uri;
        // Empty until the sender has delivered this playlist; it is kept as received and expanded
        // only when served.
        std::optional<std::string> playlist;
        // How often this row was served, used to take turns among rows whose URI matches the same
        // request.
        int useCount = 0;
    };
    raop* server = nullptr;
    std::string sessionId;
    std::string playbackId;
    std::string locationPrefix;
    std::string localPrefix;
    int nextMedia = 0;
    float startPosition = 0;
    std::optional<std::string> master;
    std::vector<Media> media;
    int requestId = 0;
};

void hls_session_destroy(hls_session* session) {
    delete session;
}

namespace {

constexpr const char* kTextPlist = "text/x-apple-plist+xml";
constexpr const char* kMasterName = "/master.m3u8";

liblog* logOf(raop_connection* c) {
    return c->server->log;
}

// Starting a status line clears the response buffer, so this replaces whatever had been written
// before.
void refuse(daemon_response* response) {
    daemon_response_status_line(response, "HTTP/1.1", 400, "Bad Request");
}

// Hands the text out as a malloc'd buffer, without a terminator. An empty text still allocates one
// byte, since malloc(0) may return null and would look like a failure. When allocation fails,
// length and headers stay untouched.
void answerText(daemon_response* response, const std::string& text, const char* type,
                uint8_t** body, size_t* length) {
    *body = static_cast<uint8_t*>(malloc(text.size() > 0 ? text.size() : 1));
    if (*body == nullptr) {
        return;
    }
    memcpy(*body, text.data(), text.size());
    *length = text.size();
    daemon_response_header(response, "Content-Type", type);
}

// Keeps a missing item apart from one that is present but empty.
std::optional<std::string> stringItem(plist_t dict, const char* key) {
    bool present = false;
    std::string text = plist_string_item(dict, key, &present);
    return present ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

std::string headerText(daemon_request* request) {
    const char* text = daemon_request_header_text(request, nullptr);
    return text != nullptr ? text : "";
}

// Both "/play" and "/action" must name the session of "/server-info".
bool sessionMatches(raop_connection* c, daemon_request* request) {
    const char* id = daemon_request_header(request, "X-Apple-Session-ID");
    if (id == nullptr) {
        liblog_write(logOf(c), kLogError, "Play request had no X-Apple-Session-ID");
        return false;
    }
    hls_session* session = c->server->hlsSession;
    const char* was = session != nullptr ? session->sessionId.c_str() : "";
    // Passing this check also tells the callers that hlsSession is not null, so they use it
    // without testing again.
    if (session == nullptr || session->sessionId != id) {
        liblog_write(logOf(c), kLogError,
                     "X-Apple-Session-ID has changed:\n  was:\"%s\"\n  now:\"%s\"", was, id);
        return false;
    }
    return true;
}

// An empty search text would match at every position and never finish. The search resumes behind
// the inserted text, so a replacement that contains the searched text is not replaced again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return;
    }
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// Sends one FCUP request on the first reversed connection; -1 when it could
// not be sent.
int fcupRequest(raop_connection* c, const std::string& url, int requestId) {
    // The sender's playlist URLs are fetched by asking the sender itself: the request is a plist
    // POSTed to "/event" on the connection it opened to us. The answer does not come back here but
    // later, through http_handler_action.
    raop* server = c->server;
    liblog* log = server->log;
    hls_session* session = server->hlsSession;
    const int socket = httpd_nth_socket_of_kind(server->daemon, kConnectionReversed, 1);
    if (socket < 0 || session == nullptr) {
        liblog_write(log, kLogError, "fcup_request failed to retrieve socket_fd from httpd");
        return -1;
    }
    liblog_write(log, kLogDebug, "fcup_request send socket = %d", socket);
    Plist dict(plist_new_dict());
    plist_dict_set_item(dict.get(), "sessionID", plist_new_uint(1));
    plist_dict_set_item(dict.get(), "type", plist_new_string("unhandledURLRequest"));
    // Setting a node in a dictionary hands it over to that dictionary, so inner and headers are
    // released together with dict and must not be freed separately.
    plist_t inner = plist_new_dict();
    plist_dict_set_item(inner, "FCUP_Response_ClientInfo", plist_new_uint(1));
    plist_dict_set_item(inner, "FCUP_Response_ClientRef", plist_new_uint(40030004));
    plist_dict_set_item(inner, "FCUP_Response_RequestID", plist_new_uint(requestId));
    plist_dict_set_item(inner, "FCUP_Response_URL", plist_new_string(url.c_str()));
    plist_dict_set_item(inner, "sessionID", plist_new_uint(1));
    plist_t headers = plist_new_dict();
    plist_dict_set_item(headers, "X-Playback-Session-Id",
                        plist_new_string(session->sessionId.c_str()));
    plist_dict_set_item(
        headers, "User-Agent",
        plist_new_string(
            "AppleCoreMedia/1.0.0.11B554a (Apple TV; U; CPU OS 7_0_4 like Mac OS X; en_us"));
    plist_dict_set_item(inner, "FCUP_Response_Headers", headers);
    plist_dict_set_item(dict.get(), "request", inner);
    char* xml = nullptr;
    uint32_t xmlLength = 0;
    plist_to_xml(dict.get(), &xml, &xmlLength);
    if (xml == nullptr) {
        return -1;
    }
    daemon_response* request = daemon_response_create();
    if (request == nullptr) {
        free(xml);
        return -1;
    }
    daemon_response_request_line(request, "POST", "/event", "HTTP/1.1");
    daemon_response_header(request, "X-Apple-Session-ID", session->sessionId.c_str());
    daemon_response_header(request, "Content-Type", kTextPlist);
    daemon_response_finish(request, reinterpret_cast<const uint8_t*>(xml), xmlLength);
    // The body was copied into the request by daemon_response_finish, so the XML can go now.
    free(xml);
    size_t length = 0;
    const uint8_t* bytes = daemon_response_bytes(request, &length);
    // MSG_DONTWAIT keeps a stalled sender from blocking the thread, and MSG_NOSIGNAL turns a
    // closed connection into an error instead of SIGPIPE.
    const ssize_t sent = send(socket, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    int result = 0;
    if (sent != static_cast<ssize_t>(length)) {
        // A short send counts as a failure too. It does not set errno, so EAGAIN stands in for the
        // log text.
        const int error = sent < 0 ? errno : EAGAIN;
        liblog_write(log, kLogError, "fcup_request: send  error %d:%s\n", error,
                     socket_error_text(error));
        result = -1;
    } else {
        // The level is tested first to avoid copying the whole request when it would not be
        // logged.
        if (liblog_level(log) >= kLogDebug) {
            std::string text(reinterpret_cast<const char*>(bytes), length);
            liblog_write(log, kLogDebug, "\n%s", text.c_str());
        }
        liblog_write(log, kLogDebug, "fcup_request: send sent Request of %d bytes from socket %d\n",
                     static_cast<int>(length), socket);
    }
    daemon_response_destroy(request);
    return result;
}

// The number after the first "=" following "?", or 0.
float queryNumber(const char* url) {
    // "/scrub?position=12.5" gives 12.5. The parameter's name is not looked at, and a URL without
    // "?" or "=" gives 0.
    const char* question = strchr(url, '?');
    const char* equals = question != nullptr ? strchr(question, '=') : nullptr;
    if (equals == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const float value = strtof(equals + 1, &end);
    // strtof leaves end at the start when it finds no number, as in "?value=abc", and the result
    // is then 0.
    return end != equals + 1 ? value : 0;
}

// The quoted value after `key` in `line`; "" when absent.
std::string quotedValue(const std::string& line, const char* key) {
    // For the key PREFIX= and a line holding PREFIX="s/", the result is s/ without the quotes. A
    // missing opening or closing quote counts as absent.
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const size_t open = line.find('"', at);
    if (open == std::string::npos) {
        return {};
    }
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) {
        return {};
    }
    return line.substr(open + 1, close - open - 1);
}

// Keeps empty parts: "a,,b" gives three parts, and an empty text gives one empty part rather than
// none.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

}  // namespace

// Adds up the durations after each "#EXTINF:" tag. Two entries of "#EXTINF:5.5," give a count of 2
// and a total of 11, as strtod stops at the comma.
int hls_count_chunks(const std::string& playlist, double* totalSeconds) {
    int count = 0;
    double total = 0;
    size_t at = 0;
    while ((at = playlist.find("#EXTINF:", at)) != std::string::npos) {
        at += 8;
        count++;
        total += strtod(playlist.c_str() + at, nullptr);
    }
    *totalSeconds = total;
    return count;
}

std::string hls_expand_media_playlist(const std::string& playlist) {
    static const std::string kHead = "#EXTM3U\n";
    static const std::string kCondensed = "#YT-EXT-CONDENSED-URL";
    if (playlist.compare(0, kHead.size(), kHead) != 0 ||
        playlist.compare(kHead.size(), kCondensed.size(), kCondensed) != 0) {
        return playlist;
    }
    const size_t lineEnd = playlist.find('\n', kHead.size());
    const std::string line = playlist.substr(
        kHead.size(), lineEnd == std::string::npos ? std::string::npos : lineEnd - kHead.size());
    const std::string base = quotedValue(line, "BASE-URI=");
    const std::vector<std::string> names = split(quotedValue(line, "PARAMS="), ',');
    const std::string prefix = quotedValue(line, "PREFIX=");
    size_t at = playlist.find("#EXTINF:");
    // Without a segment or a prefix there is nothing to expand, and an empty prefix would match at
    // the start of every entry.
    if (at == std::string::npos || prefix.empty()) {
        return playlist;
    }
    // Everything before the first segment is kept as it is, the condensed tag included.
    std::string out = playlist.substr(0, at);
    while (at != std::string::npos && playlist.compare(at, 8, "#EXTINF:") == 0) {
        // An entry runs from its "#EXTINF:" up to the next tag, so it holds the duration line and
        // the URL line. The search starts one character on, or it would find the entry's own tag.
        const size_t next = playlist.find("#EXT", at + 1);
        const std::string entry =
            playlist.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const size_t p = entry.find(prefix);
        if (p == std::string::npos) {
            out += entry;
        } else {
            out += entry.substr(0, p);
            out += base;
            // The last value still carries the line feed that ended the URL line, which is how the
            // line break reaches the output.
            const std::vector<std::string> values = split(entry.substr(p + prefix.size()), '/');
            for (size_t i = 0; i < names.size(); i++) {
                // Names and values are paired by position; a name without a value is written with
                // an empty one.
                out += "/" + names[i] + "/" + (i < values.size() ? values[i] : std::string());
            }
        }
        at = next;
    }
    // The first tag other than "#EXTINF:" ends the loop, and all text from there on, such as an
    // end marker, is copied unchanged.
    if (at != std::string::npos) {
        out += playlist.substr(at);
    }
    return out;
}

void http_handler_server_info(raop_connection* c, daemon_request* request,
                              daemon_response* response, uint8_t** body, size_t* length) {
    raop* s = c->server;
    const char* id = daemon_request_header(request, "X-Apple-Session-ID");
    // Refused before anything is replaced, so an existing session survives an overlong id.
    if (id != nullptr && strlen(id) > kHlsMaxIdLength) {
        liblog_write(s->log, kLogError, "X-Apple-Session-ID longer than %d characters refused",
                     static_cast<int>(kHlsMaxIdLength));
        refuse(response);
        return;
    }
    // Three characters for each of up to 16 address bytes, plus the terminator. It stays empty
    // when no usable address is registered, and the reply then carries empty strings.
    char mac[3 * 16 + 1] = "";
    if (s->hasRegistration && s->registration.hw_address != nullptr) {
        int hwLength = 0;
        const char* hw = s->registration.hw_address(s->registration.object, &hwLength);
        if (hw != nullptr && hwLength > 0 && hwLength <= 16) {
            hwaddr_colon_text(mac, sizeof mac, reinterpret_cast<const uint8_t*>(hw),
                              static_cast<size_t>(hwLength));
        }
    }
    Plist dict(plist_new_dict());
    plist_dict_set_item(dict.get(), "features", plist_new_uint(639));
    plist_dict_set_item(dict.get(), "macAddress", plist_new_string(mac));
    plist_dict_set_item(dict.get(), "model", plist_new_string("AppleTV3,2"));
    plist_dict_set_item(dict.get(), "osBuildVersion", plist_new_string("12B435"));
    plist_dict_set_item(dict.get(), "protovers", plist_new_string("1.0"));
    plist_dict_set_item(dict.get(), "srcvers", plist_new_string("220.68"));
    plist_dict_set_item(dict.get(), "vv", plist_new_uint(2));
    plist_dict_set_item(dict.get(), "deviceid", plist_new_string(mac));
    plist_answer_text(response, dict.get(), body, length);

    // A new server-info request always starts afresh: the stored playlists, the prefix and the
    // request counter of the old session are dropped. If the allocation fails, hlsSession is null
    // and later play and action requests are refused by sessionMatches.
    hls_session_destroy(s->hlsSession);
    s->hlsSession = new (std::nothrow) hls_session();
    if (s->hlsSession == nullptr) {
        return;
    }
    s->hlsSession->server = s;
    // Points the player back at this server's own port, where http_handler_playlist serves the
    // stored playlists.
    s->hlsSession->localPrefix = "http://localhost:" + std::to_string(s->serverPort);
    s->hlsSession->sessionId = id != nullptr ? id : "";
}

void http_handler_reverse(raop_connection* c, daemon_request* request, daemon_response* response,
                          uint8_t**, size_t*) {
    raop* s = c->server;
    const int socket = httpd_socket_of(s->daemon, c);
    if (socket < 0) {
        liblog_write(s->log, kLogError, "fcup_request failed to retrieve socket_fd from httpd");
    }
    const char* connection = daemon_request_header(request, "Connection");
    const char* upgrade = daemon_request_header(request, "Upgrade");
    const char* purpose = daemon_request_header(request, "X-Apple-Purpose");
    liblog_write(s->log, kLogInfo, "client requested reverse connection: %s; purpose: %s  \"%s\"",
                 connection != nullptr ? connection : "", upgrade != nullptr ? upgrade : "",
                 purpose != nullptr ? purpose : "");
    // Marked before counting, so the count includes this connection and 1 means it is the only
    // reversed one.
    httpd_mark_connection(s->daemon, c, kConnectionReversed);
    const int reversed = httpd_count_by_kind(s->daemon, kConnectionReversed);
    // Only a sole reversed connection is switched over, since fcupRequest sends on the first one
    // it finds. For any further connection the response is left as it came in.
    if (reversed == 1) {
        liblog_write(s->log, kLogDebug, "will use socket %d for %s connections", socket,
                     purpose != nullptr ? purpose : "");
        daemon_response_status_line(response, "HTTP/1.1", 101, "Switching Protocols");
        daemon_response_header(response, "Connection", "Upgrade");
        daemon_response_header(response, "Upgrade", "PTTH/1.0");
    } else {
        liblog_write(s->log, kLogError, "multiple TPPH connections (%d) are forbidden", reversed);
    }
}

// Reads the playback id, master playlist URL and start position from a binary plist and asks the
// sender for that master playlist. Playback does not start here but in http_handler_action, after
// the last playlist has arrived.
void http_handler_play(raop_connection* c, daemon_request* request, daemon_response* response,
                       uint8_t**, size_t*) {
    raop* s = c->server;
    liblog* log = s->log;
    liblog_write(log, kLogDebug, "http_handler_play");
    if (!sessionMatches(c, request)) {
        refuse(response);
        return;
    }
    size_t bodyLength = 0;
    daemon_request_body(request, &bodyLength);
    const std::string headers = headerText(request);
    // The content type is found by searching the text of all headers, not one particular header.
    // The unsupported types are turned away before the body is read as a plist.
    if (bodyLength > 0) {
        liblog_write(log, kLogDebug, "request header:\n%s", headers.c_str());
        if (headers.find("text/parameters") != std::string::npos) {
            liblog_write(log, kLogError, "Play request Content is text (unsupported)");
            refuse(response);
            return;
        }
        if (headers.find("octet-stream") != std::string::npos) {
            liblog_write(log, kLogError, "Play request Content is octet-stream (unsupported)");
            refuse(response);
            return;
        }
    }
    // These stay empty unless the body is a binary plist that has them, so the single check
    // further down covers a wrong type, a missing item and a URL without the master name.
    std::optional<std::string> uuid;
    std::optional<std::string> location;
    double start = 0;
    if (bodyLength > 0 && headers.find("x-apple-binary-plist") != std::string::npos) {
        Plist list(plist_from_body(request));
        uuid = stringItem(list.get(), "uuid");
        location = stringItem(list.get(), "Content-Location");
        plist_t position = plist_item(list.get(), "Start-Position-Seconds", PLIST_REAL);
        if (position != nullptr) {
            plist_get_real_val(position, &start);
        } else {
            // Not an error: start keeps its value of 0 and playback begins at the beginning.
            liblog_write(log, kLogInfo, "No Start-Position-Seconds in Play request");
        }
    }
    const size_t master = location ? location->find(kMasterName) : std::string::npos;
    if (!uuid || !location || master == std::string::npos || uuid->size() > kHlsMaxIdLength) {
        liblog_write(log, kLogError, "Could not find valid Plist Data for /play, Unhandled");
        refuse(response);
        return;
    }
    hls_session* session = s->hlsSession;
    session->playbackId = *uuid;
    session->startPosition = static_cast<float>(start);
    session->locationPrefix = location->substr(0, master);
    session->nextMedia = 0;
    // The counter goes up first, so the first request of a session has id 1.
    fcupRequest(c, *location, ++session->requestId);
}

// Each accepted playlist triggers the request for the next. With two media playlists, the master's
// arrival asks for row 0, the reply fills row 0 and asks for row 1, and the reply to that fills
// row 1 and starts the player. Only one request is outstanding at a time, which is how a reply is
// matched to its row.
void http_handler_action(raop_connection* c, daemon_request* request, daemon_response* response,
                         uint8_t**, size_t*) {
    raop* s = c->server;
    liblog* log = s->log;
    if (!sessionMatches(c, request)) {
        refuse(response);
        return;
    }
    const std::string headers = headerText(request);
    liblog_write(log, kLogDebug, "request header: %s", headers.c_str());
    size_t bodyLength = 0;
    daemon_request_body(request, &bodyLength);
    if (headers.find("apple-binary-plist") == std::string::npos || bodyLength == 0) {
        liblog_write(log, kLogInfo, "POST /action: did not receive expected plist from client");
        refuse(response);
        return;
    }
    Plist list(plist_from_body(request));
    const std::string type = stringItem(list.get(), "type").value_or("");
    liblog_write(log, kLogDebug, "action type is %s", type.c_str());
    // Other action types are only logged; they are not refused, and the response stays as it was.
    if (type.find("unhandledURLResponse") == std::string::npos) {
        if (type.find("playlistInsert") != std::string::npos) {
            liblog_write(log, kLogInfo, "unhandled action type playlistInsert (add new playback)");
        } else if (type.find("playlistRemove") != std::string::npos) {
            liblog_write(log, kLogInfo, "unhandled action type playlistRemove (stop playback)");
        } else {
            liblog_write(log, kLogInfo, "unknown action type (unhandled)");
        }
        return;
    }
    plist_t params = plist_item(list.get(), "params", PLIST_DICT);
    const bool dump = liblog_level(log) >= kLogDebug;
    if (dump) {
        uint64_t value = 0;
        if (plist_t n = plist_item(params, "FCUP_Response_StatusCode", PLIST_UINT)) {
            plist_get_uint_val(n, &value);
            liblog_write(log, kLogDebug, "FCUP_Response_StatusCode = %d", static_cast<int>(value));
        }
        if (plist_t n = plist_item(params, "FCUP_Response_RequestID", PLIST_UINT)) {
            plist_get_uint_val(n, &value);
            liblog_write(log, kLogDebug, "FCUP_Response_RequestID =  %d", static_cast<int>(value));
        }
    }
    const std::optional<std::string> url = stringItem(params, "FCUP_Response_URL");
    plist_t dataNode = plist_item(params, "FCUP_Response_Data", PLIST_DATA);
    // The URL tells which playlist this is and the data is its text, so neither can be missing.
    if (!url || dataNode == nullptr) {
        refuse(response);
        return;
    }
    liblog_write(log, kLogDebug, "FCUP_Response_URL =  %s", url->c_str());
    char* raw = nullptr;
    uint64_t rawLength = 0;
    plist_get_data_val(dataNode, &raw, &rawLength);
    // Built with the explicit length, because the plist data is a byte block rather than a C
    // string. The buffer from libplist belongs to the caller and is freed right after the copy.
    const std::string text(raw != nullptr ? raw : "", raw != nullptr ? rawLength : 0);
    free(raw);
    if (dump) {
        liblog_write(log, kLogDebug, "FCUP_Response datalen =  %d", static_cast<int>(text.size()));
        liblog_write(log, kLogDebug, "begin FCUP Response data:\n%s\nend FCUP Response data",
                     text.c_str());
    }
    hls_session* session = s->hlsSession;
    if (url->find(kMasterName) != std::string::npos) {
        // Without a play request there is no prefix, and an empty one would match at every
        // position in the scan below.
        if (session->locationPrefix.empty()) {
            liblog_write(log, kLogError, "master playlist received without a /play request");
            refuse(response);
            return;
        }
        std::string rewritten = text;
        // Only the copy for the player gets the local prefix. The scan below runs over the
        // original text, because the sender has to be asked for its own URIs.
        replaceAll(rewritten, session->locationPrefix, session->localPrefix);
        session->master = std::move(rewritten);
        // A new master playlist discards the media playlists that belonged to the previous one.
        session->media.clear();
        size_t at = 0;
        while ((at = text.find(session->locationPrefix, at)) != std::string::npos) {
            // A URI runs from the prefix to the end of the next "m3u8". The search starts behind
            // the prefix so that the prefix itself cannot supply the match.
            const size_t end = text.find("m3u8", at + session->locationPrefix.size());
            if (end == std::string::npos) {
                break;
            }
            // Limits how many requests one master playlist can cause; the rows collected so far
            // are still fetched.
            if (static_cast<int>(session->media.size()) >= kHlsMaxMediaPlaylists) {
                liblog_write(log, kLogWarning,
                             "master playlist names more than %d media playlists; the rest are "
                             "not fetched",
                             kHlsMaxMediaPlaylists);
                break;
            }
            session->media.push_back({text.substr(at, end + 4 - at), std::nullopt, 0});
            at = end + 4;
        }
        // No row has been requested yet, so the code after this branch begins with row 0.
        session->nextMedia = 0;
    } else {
        // A media playlist belongs to the row requested last; before any
        // master playlist there is no such row.
        if (!session->master || session->nextMedia <= 0 ||
            session->nextMedia > static_cast<int>(session->media.size())) {
            liblog_write(log, kLogError,
                         "media playlist %s received before its master playlist: ignored",
                         url->c_str());
            return;
        }
        double total = 0;
        const int chunks = hls_count_chunks(text, &total);
        // nextMedia was already advanced when the request went out, so the row that was asked for
        // is one below it.
        session->media[session->nextMedia - 1].playlist = text;
        liblog_write(log, kLogDebug,
                     "\n%s:\nreceived media playlist has %5d chunks, total duration %9.3f secs\n",
                     url->c_str(), chunks, total);
    }
    // Reached after a master and after a media playlist alike. A master playlist that names no
    // media playlists skips the request and goes straight to the player.
    if (session->nextMedia < static_cast<int>(session->media.size())) {
        const std::string uri = session->media[session->nextMedia].uri;
        session->nextMedia++;
        fcupRequest(c, uri, ++session->requestId);
        return;
    }
    if (s->callbacks.video_play != nullptr) {
        // The player gets the local address of the master playlist; by now every row has been
        // requested and answered, so http_handler_playlist can serve them from memory.
        const std::string location = session->localPrefix + kMasterName;
        s->callbacks.video_play(s->callbacks.context, location.c_str(), session->startPosition);
    }
}

// Serves the player from the stored session. The master playlist needs an exact match of the path,
// while a media playlist is found by looking for the requested path inside the sender's full URI.
void http_handler_playlist(raop_connection* c, daemon_request* request, daemon_response* response,
                           uint8_t** body, size_t* length) {
    raop* s = c->server;
    // A request to upgrade the connection is not a playlist fetch, so the response is left alone.
    if (daemon_request_header(request, "Upgrade") != nullptr) {
        return;
    }
    const char* url = daemon_request_url(request);
    hls_session* session = s->hlsSession;
    std::string content;
    bool found = false;
    if (session != nullptr && url != nullptr && strcmp(url, kMasterName) == 0 && session->master) {
        content = *session->master;
        found = true;
    } else if (session != nullptr && url != nullptr) {
        hls_session::Media* chosen = nullptr;
        for (hls_session::Media& m : session->media) {
            // Among matching rows the least used wins, and the earlier one on a tie. If two rows
            // have the same URI, the first fetch gets row 0, the second row 1 and the third row 0
            // again.
            if (m.uri.find(url) != std::string::npos &&
                (chosen == nullptr || m.useCount < chosen->useCount)) {
                chosen = &m;
            }
        }
        // The chosen row may still be waiting for its text; it is then reported as not found and
        // its use count does not change.
        if (chosen != nullptr && chosen->playlist) {
            chosen->useCount++;
            content = hls_expand_media_playlist(*chosen->playlist);
            double total = 0;
            const int chunks = hls_count_chunks(content, &total);
            liblog_write(s->log, kLogInfo,
                         "Requested media_playlist %s has %5d chunks, total duration %9.3f secs",
                         url, chunks, total);
            found = true;
        }
    }
    if (!found) {
        liblog_write(s->log, kLogError, "Requested playlist %s not found",
                     url != nullptr ? url : "");
    }
    daemon_response_header(response, "Access-Control-Allow-Headers", "Content-type");
    daemon_response_header(response, "Access-Control-Allow-Origin", "*");
    daemon_response_header(response, "Date", gmt_date_text());
    if (found && !content.empty()) {
        answerText(response, content, "application/x-mpegURL; charset=utf-8", body, length);
    } else {
        // The new status line clears the buffer, so the three headers written above are not part
        // of a 404 reply.
        daemon_response_status_line(response, "HTTP/1.1", 404, "Not Found");
    }
}

void http_handler_playback_info(raop_connection* c, daemon_request*, daemon_response* response,
                                uint8_t** body, size_t* length) {
    raop* s = c->server;
    liblog_write(s->log, kLogDebug, "http_handler_playback_info");
    playback_info info{};
    // Defaults for the case that the callback is missing or leaves these fields alone.
    info.readyToPlay = true;
    info.playbackBufferEmpty = false;
    info.playbackBufferFull = true;
    info.playbackLikelyToKeepUp = true;
    if (s->callbacks.video_playback_info != nullptr) {
        s->callbacks.video_playback_info(s->callbacks.context, &info);
    }
    // A duration of exactly -1.0 is the player's sign that playback is over. It is tested before
    // the position because it also closes the connection and asks for a restart, while a position
    // of -1.0 merely leaves the reply without a body.
    if (info.duration == -1.0) {
        liblog_write(s->log, kLogDebug, "playback_info not available (finishing)");
        daemon_response_mark_close(response, true);
        if (s->callbacks.video_restart != nullptr) {
            s->callbacks.video_restart(s->callbacks.context);
        }
        return;
    }
    if (info.position == -1.0) {
        liblog_write(s->log, kLogDebug, "playback_info not available");
        return;
    }
    Plist dict(plist_new_dict());
    plist_dict_set_item(dict.get(), "duration", plist_new_real(info.duration));
    plist_dict_set_item(dict.get(), "position", plist_new_real(info.position));
    plist_dict_set_item(dict.get(), "rate", plist_new_real(info.rate));
    plist_dict_set_item(dict.get(), "readyToPlay", plist_new_uint(info.readyToPlay ? 1 : 0));
    plist_dict_set_item(dict.get(), "playbackBufferEmpty",
                        plist_new_uint(info.playbackBufferEmpty ? 1 : 0));
    plist_dict_set_item(dict.get(), "playbackBufferFull",
                        plist_new_uint(info.playbackBufferFull ? 1 : 0));
    plist_dict_set_item(dict.get(), "playbackLikelyToKeepUp",
                        plist_new_uint(info.playbackLikelyToKeepUp ? 1 : 0));
    // The time line is split at the current position. With a duration of 100 and a position of 30,
    // the loaded range starts at 30 and lasts 70, and the seekable range starts at 0 and lasts 30.
    plist_t loaded = plist_new_array();
    plist_t range = plist_new_dict();
    plist_dict_set_item(range, "duration", plist_new_real(info.duration - info.position));
    plist_dict_set_item(range, "start", plist_new_real(info.position));
    plist_array_append_item(loaded, range);
    plist_dict_set_item(dict.get(), "loadedTimeRanges", loaded);
    plist_t seekable = plist_new_array();
    // The first range now belongs to the loaded array, so the variable can be reused without
    // freeing anything.
    range = plist_new_dict();
    plist_dict_set_item(range, "duration", plist_new_real(info.position));
    plist_dict_set_item(range, "start", plist_new_real(0));
    plist_array_append_item(seekable, range);
    plist_dict_set_item(dict.get(), "seekableTimeRanges", seekable);
    plist_answer_text(response, dict.get(), body, length);
}

void http_handler_scrub(raop_connection* c, daemon_request* request, daemon_response*, uint8_t**,
                        size_t*) {
    raop* s = c->server;
    // A URL without a readable number yields 0, which is passed to the player like any other
    // position.
    const float position = queryNumber(daemon_request_url(request));
    liblog_write(s->log, kLogDebug, "http_handler_scrub: got position = %.6f", position);
    liblog_write(s->log, kLogDebug, "**********************SCRUB %f ***********************",
                 position);
    if (s->callbacks.video_scrub != nullptr) {
        s->callbacks.video_scrub(s->callbacks.context, position);
    }
}

void http_handler_rate(raop_connection* c, daemon_request* request, daemon_response*, uint8_t**,
                       size_t*) {
    raop* s = c->server;
    // Read in the same way as the scrub position, so an unreadable rate also arrives as 0.
    const float rate = queryNumber(daemon_request_url(request));
    liblog_write(s->log, kLogDebug, "http_handler_rate: got rate = %.6f", rate);
    if (s->callbacks.video_rate != nullptr) {
        s->callbacks.video_rate(s->callbacks.context, rate);
    }
}

void http_handler_stop(raop_connection* c, daemon_request*, daemon_response*, uint8_t**, size_t*) {
    raop* s = c->server;
    liblog_write(s->log, kLogInfo, "client HTTP request POST stop");
    if (s->callbacks.video_stop != nullptr) {
        s->callbacks.video_stop(s->callbacks.context);
    }
}

void http_handler_set_property(raop_connection* c, daemon_request* request,
                               daemon_response* response, uint8_t** body, size_t* length) {
    liblog* log = logOf(c);
    const char* url = daemon_request_url(request);
    // Drops the first 13 characters, so "/setProperty?reverseEndTime" leaves "reverseEndTime". A
    // shorter URL gives an empty name, which ends in the unknown branch.
    const char* property = url != nullptr && strlen(url) >= 13 ? url + 13 : "";
    liblog_write(log, kLogDebug, "http_handler_set_property: %s", property);
    if (strcmp(property, "reverseEndTime") == 0 || strcmp(property, "forwardEndTime") == 0 ||
        strcmp(property, "actionAtItemEnd") == 0) {
        liblog_write(log, kLogDebug, "property %s is known but unhandled", property);
        // The known properties are not applied, but the sender gets an errorCode of 0 as its
        // answer.
        Plist dict(plist_new_dict());
        plist_dict_set_item(dict.get(), "errorCode", plist_new_uint(0));
        plist_answer_text(response, dict.get(), body, length);
    } else {
        liblog_write(log, kLogDebug, "property %s is unknown, unhandled", property);
        // Written by hand, because daemon_response_finish adds a zero length only if a
        // Content-Type is present, and none is set here.
        daemon_response_header(response, "Content-Length", "0");
    }
}

// Only logs the request; neither the response nor the body is touched.
void http_handler_get_property(raop_connection* c, daemon_request* request, daemon_response*,
                               uint8_t**, size_t*) {
    const char* url = daemon_request_url(request);
    liblog_write(logOf(c), kLogDebug, "http_handler_get_property: %s (unhandled)",
                 url != nullptr && strlen(url) >= 12 ? url + 12 : "");
}

}  // namespace airplay
