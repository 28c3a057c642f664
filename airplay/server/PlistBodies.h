#pragma once

// Property-list bodies of the AirPlay requests and answers: the owner of one
// parsed list, typed reads of dictionary items (absent or of another type
// reads as absent) and answers in binary or text form. Inside the library;
// daemon thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include <plist/plist.h>

namespace airplay {

struct daemon_request;
struct daemon_response;

// Owns one parsed property list.
class Plist {
public:
    explicit Plist(plist_t node) : node_(node) {}
    ~Plist() {
        if (node_ != nullptr) {
            plist_free(node_);
        }
    }
    Plist(const Plist&) = delete;
    Plist& operator=(const Plist&) = delete;
    Plist(Plist&&) = delete;
    Plist& operator=(Plist&&) = delete;
    plist_t get() const { return node_; }
    bool isDict() const { return node_ != nullptr && plist_get_node_type(node_) == PLIST_DICT; }

private:
    plist_t node_;
};

// The request's body read as a binary property list; none without one.
plist_t plist_from_body(daemon_request* request);
// The dictionary item `key` when it has `type`; none otherwise.
plist_t plist_item(plist_t dict, const char* key, plist_type type);
// A copy of a string item; empty (and *present false) when absent.
std::string plist_string_item(plist_t dict, const char* key, bool* present);
bool plist_uint_item(plist_t dict, const char* key, uint64_t* value);
bool plist_bool_item(plist_t dict, const char* key);
// Data item; *data is owned by the caller (free()).
bool plist_data_item(plist_t dict, const char* key, char** data, uint64_t* length);

// Puts `dict` into the answer as a binary ("application/x-apple-binary-plist")
// or text ("text/x-apple-plist+xml") property list.
void plist_answer_binary(daemon_response* response, plist_t dict, uint8_t** body, size_t* length);
void plist_answer_text(daemon_response* response, plist_t dict, uint8_t** body, size_t* length);

}  // namespace airplay
