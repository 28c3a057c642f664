/*
 * Keeps two maps fed by the daemon's registry: which client owns a node, and which links leave the
 * node given by nodeId_. A link that reports an error, or a call to refuseUnsettled() or
 * refuseAll(), leads to refuse(), which looks up the client behind the link's input node and sends
 * it an error. The registry and link proxies belong to the connection's core, so this object must
 * be destroyed before the connection.
 */
#include "platform/pipewire/LinkRefusals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/pipewire/PipeWireConnection.h"

namespace platform::pipewire {

namespace {

// An id from a registry property, SPA_ID_INVALID when absent or not a
// number.
std::uint32_t idProperty(const spa_dict* props, const char* key) {
    const char* text = props != nullptr ? spa_dict_lookup(props, key) : nullptr;
    if (text == nullptr || *text == '\0') {
        return SPA_ID_INVALID;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // The whole text must be a number: "42" gives 42, while "42x" leaves end at the x and gives
    // SPA_ID_INVALID. The comparison also keeps larger values from being cut down to 32 bits into
    // another id.
    return *end == '\0' && value < SPA_ID_INVALID ? static_cast<std::uint32_t>(value)
                                                  : SPA_ID_INVALID;
}

}  // namespace

struct LinkRefusals::Link {
    LinkRefusals* owner = nullptr;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
    std::uint32_t id = SPA_ID_INVALID;
    std::uint32_t input = SPA_ID_INVALID;  // the program's node
    pw_link_state state = PW_LINK_STATE_INIT;
    // Set before the program is told and never cleared, so repeated error events on one link are
    // ignored.
    bool refused = false;
};

LinkRefusals::LinkRefusals(Connection& connection, std::function<std::uint32_t()> nodeId,
                           std::string reason)
    : nodeId_(std::move(nodeId)), reason_(std::move(reason)) {
    registryEvents_.version = PW_VERSION_REGISTRY_EVENTS;
    registryEvents_.global = &LinkRefusals::onGlobal;
    registryEvents_.global_remove = &LinkRefusals::onGlobalRemove;
    linkEvents_.version = PW_VERSION_LINK_EVENTS;
    linkEvents_.info = &LinkRefusals::onLinkInfo;
    registry_ = pw_core_get_registry(connection.core(), PW_VERSION_REGISTRY, 0);
    // Without a registry no events come, both maps stay empty and the refusing methods find
    // nothing to do.
    if (registry_ != nullptr) {
        pw_registry_add_listener(registry_, &registryListener_, &registryEvents_, this);
    }
}

LinkRefusals::~LinkRefusals() {
    for (auto& [id, link] : links_) {
        spa_hook_remove(&link->listener);
        pw_proxy_destroy(link->proxy);
    }
    links_.clear();
    if (registry_ != nullptr) {
        spa_hook_remove(&registryListener_);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    }
}

void LinkRefusals::onGlobal(void* data, std::uint32_t id, std::uint32_t /*permissions*/,
                            const char* type, std::uint32_t /*version*/, const spa_dict* props) {
    auto* self = static_cast<LinkRefusals*>(data);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        if (const std::uint32_t client = idProperty(props, PW_KEY_CLIENT_ID);
            client != SPA_ID_INVALID) {
            self->clientOfNode_[id] = client;
        }
        return;
    }
    if (std::strcmp(type, PW_TYPE_INTERFACE_Link) != 0) {
        return;
    }
    // Asked anew for each link because the node's id can change; only links with this node as
    // their output are followed.
    const std::uint32_t node = self->nodeId_();
    if (node == SPA_ID_INVALID || idProperty(props, PW_KEY_LINK_OUTPUT_NODE) != node) {
        return;
    }
    auto link = std::make_unique<Link>();
    link->owner = self;
    link->id = id;
    link->input = idProperty(props, PW_KEY_LINK_INPUT_NODE);
    link->proxy = static_cast<pw_proxy*>(
        pw_registry_bind(self->registry_, id, PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, 0));
    if (link->proxy == nullptr) {
        return;
    }
    // The listener keeps a raw pointer to the Link. Moving the unique_ptr into the map does not
    // move the object, so the pointer holds until the entry is erased.
    pw_proxy_add_object_listener(link->proxy, &link->listener, &self->linkEvents_, link.get());
    self->links_[id] = std::move(link);
}

void LinkRefusals::onGlobalRemove(void* data, std::uint32_t id) {
    auto* self = static_cast<LinkRefusals*>(data);
    // The event carries an id but no type, so both maps are tried.
    self->clientOfNode_.erase(id);
    const auto it = self->links_.find(id);
    if (it != self->links_.end()) {
        spa_hook_remove(&it->second->listener);
        pw_proxy_destroy(it->second->proxy);
        self->links_.erase(it);
    }
}

void LinkRefusals::onLinkInfo(void* data, const pw_link_info* info) {
    auto* link = static_cast<Link*>(data);
    if (info == nullptr) {
        return;
    }
    link->state = info->state;
    link->input = info->input_node_id;
    if (info->state != PW_LINK_STATE_ERROR || link->refused) {
        return;
    }
    link->refused = true;
    link->owner->refuse(info->input_node_id, info->error);
}

void LinkRefusals::refuseUnsettled(const char* why) {
    for (auto& [id, link] : links_) {
        if (link->refused || link->state >= PW_LINK_STATE_PAUSED) {
            continue;
        }
        link->refused = true;
        // A link is taken away here only if its program was told; otherwise it stays, marked as
        // refused.
        if (refuse(link->input, why)) {
            pw_registry_destroy(registry_, link->id);
        }
    }
}

void LinkRefusals::refuseAll(const char* why) {
    for (auto& [id, link] : links_) {
        if (!link->refused) {
            link->refused = true;
            refuse(link->input, why);
        }
        // This only sends a request. The entry leaves links_ later, through onGlobalRemove(), so
        // the loop's iterator stays valid.
        pw_registry_destroy(registry_, link->id);
    }
}

bool LinkRefusals::refuse(std::uint32_t node, const char* why) {
    const auto it = clientOfNode_.find(node);
    if (it == clientOfNode_.end()) {
        return false;
    }
    auto* client = static_cast<pw_client*>(
        pw_registry_bind(registry_, it->second, PW_TYPE_INTERFACE_Client, PW_VERSION_CLIENT, 0));
    if (client == nullptr) {
        return false;
    }
    // With the reason "busy" and why "no format" the program gets "busy (no format)"; a null or
    // empty why leaves the reason alone.
    std::string message = reason_;
    if (why != nullptr && *why != '\0') {
        message += std::string(" (") + why + ")";
    }
    pw_client_error(client, node, -EINVAL, message.c_str());
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(client));
    ++refused_;
    return true;
}

}  // namespace platform::pipewire
