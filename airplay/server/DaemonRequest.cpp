/*
 * Feeds raw bytes to llhttp, whose callbacks collect the URL, protocol, headers and body into a
 * daemon_request until the message is complete. Each callback may get only a piece of its item, so
 * they append, and they check their cap before growing. On completion the parser is paused, which
 * lets the feed report how many bytes belonged to this request. The getters hand out pointers into
 * the object's own strings. Once the object is marked reversed, they hide everything but the body.
 */
#include "airplay/server/DaemonRequest.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <llhttp.h>

namespace airplay {

// Must stay at one address, since the parser keeps pointers to settings and, through its data
// field, to the object itself.
struct daemon_request {
    llhttp_t parser{};
    llhttp_settings_t settings{};
    bool reversed = false;
    std::string method;
    std::string url;
    std::string protocolName;  // "HTTP", "RTSP", ... from the request line
    std::string version;       // llhttp's version span, "1.0"
    std::string protocol;
    bool lineDone = false;  // the protocol name has been taken from the line
    std::string line;       // bytes of the request line until its version
    // Names at even indexes, each followed by its value at the next odd index.
    std::vector<std::string> headers;
    // Index of the entry being filled; its parity tells whether the last piece was a name or a
    // value.
    int headerPosition = 0;
    size_t headerBytes = 0;
    std::vector<uint8_t> body;
    bool complete = false;
    std::string headerText;
    size_t consumed = 0;
};

namespace {

daemon_request* of(llhttp_t* parser) {
    return static_cast<daemon_request*>(parser->data);
}

// The URL can arrive split over several feeds. Returning -1 makes llhttp stop with an error, which
// daemon_request_failed then reports.
int onUrl(llhttp_t* p, const char* at, size_t length) {
    daemon_request* r = of(p);
    if (r->url.size() + length > kMaxRequestUrl) {
        return -1;
    }
    r->url.append(at, length);
    return 0;
}

int onVersion(llhttp_t* p, const char* at, size_t length) {
    daemon_request* r = of(p);
    if (r->version.size() + length > 8) {
        return -1;
    }
    r->version.append(at, length);
    return 0;
}

int onVersionComplete(llhttp_t* p) {
    daemon_request* r = of(p);
    // The request line seen so far ends with "<name>/<version>"; llhttp has
    // checked its form, so the name sits between the last space and '/'.
    std::string first = r->line.substr(0, r->line.find_first_of("\r\n"));
    // For "GET /a/b RTSP/1.0" the last slash is the one inside "RTSP/1.0" and the last space
    // before it precedes "RTSP", so slashes in the URL do no harm. The cut at the line end above
    // matters because line may already hold headers from the same feed.
    size_t slash = first.rfind('/');
    size_t space = slash == std::string::npos ? std::string::npos : first.rfind(' ', slash);
    if (slash != std::string::npos && space != std::string::npos) {
        r->protocolName = first.substr(space + 1, slash - space - 1);
    }
    r->protocol = (r->protocolName + "/" + r->version).substr(0, 8);
    // Stops daemon_request_feed from collecting more of the line, whose memory is released here.
    r->lineDone = true;
    r->line.clear();
    r->line.shrink_to_fit();
    return 0;
}

// Uses parity to tell a new item from a continued one. The first name goes to index 0, its value
// to 1, the next name to 2; a further piece of the same name or value leaves the position alone
// and is appended.
int addHeaderPiece(daemon_request* r, const char* at, size_t length, bool name) {
    r->headerBytes += length;
    if (r->headerBytes > kMaxRequestHeaderBytes) {
        return -1;
    }
    if (name) {
        if (r->headerPosition % 2 != 0) {
            r->headerPosition++;
        }
        if (static_cast<size_t>(r->headerPosition) == r->headers.size()) {
            // Two entries make one header, so 64 headers fill 128 entries and the name of a 65th
            // is refused.
            if (r->headers.size() / 2 >= kMaxRequestHeaders) {
                return -1;
            }
            r->headers.resize(r->headers.size() + 2);
        }
    } else if (r->headerPosition % 2 == 0) {
        r->headerPosition++;
    }
    // Catches a value that arrives before any name, when there is no entry to hold it.
    if (static_cast<size_t>(r->headerPosition) >= r->headers.size()) {
        return -1;
    }
    r->headers[r->headerPosition].append(at, length);
    return 0;
}

int onHeaderField(llhttp_t* p, const char* at, size_t length) {
    return addHeaderPiece(of(p), at, length, true);
}

int onHeaderValue(llhttp_t* p, const char* at, size_t length) {
    return addHeaderPiece(of(p), at, length, false);
}

int onBody(llhttp_t* p, const char* at, size_t length) {
    daemon_request* r = of(p);
    if (r->body.size() + length > kMaxRequestBody) {
        return -1;
    }
    r->body.insert(r->body.end(), at, at + length);
    return 0;
}

int onMessageComplete(llhttp_t* p) {
    daemon_request* r = of(p);
    r->method = llhttp_method_name(static_cast<llhttp_method_t>(p->method));
    r->complete = true;
    // One request per object: stop here so that bytes of a following request
    // are not parsed into this one.
    return HPE_PAUSED;
}

}  // namespace

daemon_request* daemon_request_create() {
    auto* r = new (std::nothrow) daemon_request();
    if (r == nullptr) {
        return nullptr;
    }
    llhttp_settings_init(&r->settings);
    r->settings.on_url = onUrl;
    r->settings.on_version = onVersion;
    r->settings.on_version_complete = onVersionComplete;
    r->settings.on_header_field = onHeaderField;
    r->settings.on_header_value = onHeaderValue;
    r->settings.on_body = onBody;
    r->settings.on_message_complete = onMessageComplete;
    // llhttp_init clears the parser structure, so the data pointer has to be set after it.
    llhttp_init(&r->parser, HTTP_REQUEST, &r->settings);
    r->parser.data = r;
    return r;
}

void daemon_request_destroy(daemon_request* r) {
    delete r;
}

// Feeding a complete request does nothing, so the caller must pass the leftover bytes to a new
// object.
int daemon_request_feed(daemon_request* r, const char* data, size_t length) {
    if (r->complete) {
        return HPE_OK;
    }
    if (!r->lineDone) {
        // Kept only until the version is parsed; bounded by the URL cap.
        size_t room =
            kMaxRequestUrl + 64 > r->line.size() ? kMaxRequestUrl + 64 - r->line.size() : 0;
        // Appended before parsing, because onVersionComplete runs inside llhttp_execute and reads
        // the line.
        r->line.append(data, length < room ? length : room);
    }
    llhttp_errno_t result = llhttp_execute(&r->parser, data, length);
    if (result == HPE_PAUSED_UPGRADE) {
        llhttp_resume_after_upgrade(&r->parser);
        result = HPE_OK;
    }
    r->consumed = length;
    if (result == HPE_PAUSED && r->complete) {
        // The pause position marks the end of this request. If the parser stops 220 bytes into a
        // feed of 300, consumed becomes 220 and the other 80 bytes belong to the next request.
        const char* stop = llhttp_get_error_pos(&r->parser);
        if (stop != nullptr && stop >= data && stop <= data + length) {
            r->consumed = static_cast<size_t>(stop - data);
        }
        result = HPE_OK;
    }
    return result;
}

bool daemon_request_complete(const daemon_request* r) {
    return r->complete;
}

size_t daemon_request_consumed(const daemon_request* r) {
    return r->consumed;
}

// The pause set by onMessageComplete also shows up as a parser error code, so it is excluded once
// the request is complete.
bool daemon_request_failed(const daemon_request* r) {
    if (r->reversed) {
        return false;
    }
    llhttp_errno_t e = llhttp_get_errno(&r->parser);
    return e != HPE_OK && !(e == HPE_PAUSED && r->complete);
}

const char* daemon_request_error_name(const daemon_request* r) {
    if (r->reversed) {
        return nullptr;
    }
    return llhttp_errno_name(llhttp_get_errno(&r->parser));
}

// The method is filled in on completion, so this gives null before that, whereas the URL getter
// gives an empty string.
const char* daemon_request_method(const daemon_request* r) {
    return r->reversed || r->method.empty() ? nullptr : r->method.c_str();
}

const char* daemon_request_url(const daemon_request* r) {
    return r->reversed ? nullptr : r->url.c_str();
}

const char* daemon_request_protocol(const daemon_request* r) {
    return r->reversed ? nullptr : r->protocol.c_str();
}

const char* daemon_request_header(const daemon_request* r, const char* name) {
    if (r->reversed || name == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i + 1 < r->headers.size(); i += 2) {
        if (r->headers[i] == name) {
            return r->headers[i + 1].c_str();
        }
    }
    return nullptr;
}

// Rebuilds the text on every call, so a pointer from an earlier call must not be kept.
const char* daemon_request_header_text(daemon_request* r, size_t* length) {
    if (r->reversed || r->headers.empty()) {
        if (length != nullptr) {
            *length = 0;
        }
        return nullptr;
    }
    r->headerText.clear();
    for (size_t i = 0; i + 1 < r->headers.size(); i += 2) {
        r->headerText += r->headers[i] + ": " + r->headers[i + 1] + "\n";
    }
    if (length != nullptr) {
        *length = r->headerText.size();
    }
    return r->headerText.c_str();
}

// Still works on a reversed connection. An empty body gives null, and length must be a valid
// pointer here.
const uint8_t* daemon_request_body(const daemon_request* r, size_t* length) {
    *length = r->body.size();
    return r->body.empty() ? nullptr : r->body.data();
}

void daemon_request_mark_reversed(daemon_request* r, bool reversed) {
    r->reversed = reversed;
}

bool daemon_request_reversed(const daemon_request* r) {
    return r->reversed;
}

}  // namespace airplay
