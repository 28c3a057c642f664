/*
 * Parses request bodies into libplist trees, reads typed values from them and serializes trees
 * into answer bodies. The typed readers all go through plist_item, so a missing key, a wrong type
 * and a parent that is no dictionary look the same to the caller. Nodes from plist_item still
 * belong to their dictionary, while the tree from plist_from_body is the caller's to free.
 */
#include "airplay/server/PlistBodies.h"

#include <cstdlib>
#include <cstring>

#include "airplay/server/DaemonRequest.h"
#include "airplay/server/DaemonResponse.h"

namespace airplay {

namespace {

void answer(daemon_response* response, char* bytes, uint32_t size, const char* type, uint8_t** body,
            size_t* length) {
    if (bytes == nullptr) {
        return;
    }
    *body = static_cast<uint8_t*>(malloc(size));
    // Length and Content-Type are set only once the copy exists; if the allocation fails, *body is
    // null and *length keeps the caller's value.
    if (*body != nullptr) {
        memcpy(*body, bytes, size);
        *length = size;
        daemon_response_header(response, "Content-Type", type);
    }
    free(bytes);
}

}  // namespace

plist_t plist_from_body(daemon_request* request) {
    size_t length = 0;
    const uint8_t* body = daemon_request_body(request, &length);
    if (body == nullptr || length == 0) {
        return nullptr;
    }
    // Stays null when the bytes do not parse, so callers see the same result as for an empty body.
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(body), static_cast<uint32_t>(length), &node);
    return node;
}

plist_t plist_item(plist_t dict, const char* key, plist_type type) {
    if (dict == nullptr || plist_get_node_type(dict) != PLIST_DICT) {
        return nullptr;
    }
    plist_t node = plist_dict_get_item(dict, key);
    return node != nullptr && plist_get_node_type(node) == type ? node : nullptr;
}

std::string plist_string_item(plist_t dict, const char* key, bool* present) {
    plist_t node = plist_item(dict, key, PLIST_STRING);
    *present = node != nullptr;
    if (node == nullptr) {
        return {};
    }
    char* value = nullptr;
    plist_get_string_val(node, &value);
    // A std::string must not be built from a null pointer, hence the fallback to empty text.
    std::string text = value != nullptr ? value : "";
    free(value);
    return text;
}

// *value is written only when the item is found, so a default set by the caller survives a false
// result.
bool plist_uint_item(plist_t dict, const char* key, uint64_t* value) {
    plist_t node = plist_item(dict, key, PLIST_UINT);
    if (node == nullptr) {
        return false;
    }
    plist_get_uint_val(node, value);
    return true;
}

// An absent item and a stored false both give false; callers cannot tell them apart.
bool plist_bool_item(plist_t dict, const char* key) {
    plist_t node = plist_item(dict, key, PLIST_BOOLEAN);
    uint8_t value = 0;
    if (node != nullptr) {
        plist_get_bool_val(node, &value);
    }
    return value != 0;
}

bool plist_data_item(plist_t dict, const char* key, char** data, uint64_t* length) {
    plist_t node = plist_item(dict, key, PLIST_DATA);
    *data = nullptr;
    *length = 0;
    if (node == nullptr) {
        return false;
    }
    plist_get_data_val(node, data, length);
    return true;
}

void plist_answer_binary(daemon_response* response, plist_t dict, uint8_t** body, size_t* length) {
    char* bin = nullptr;
    uint32_t size = 0;
    plist_to_bin(dict, &bin, &size);
    answer(response, bin, size, "application/x-apple-binary-plist", body, length);
}

void plist_answer_text(daemon_response* response, plist_t dict, uint8_t** body, size_t* length) {
    char* xml = nullptr;
    uint32_t size = 0;
    plist_to_xml(dict, &xml, &size);
    answer(response, xml, size, "text/x-apple-plist+xml", body, length);
}

}  // namespace airplay
