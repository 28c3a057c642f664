#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <pipewire/pipewire.h>

// Shared by the nodes of this layer (not for other folders).
namespace platform::pipewire {

class Connection;

// Tells the programs whose link to a node failed (the daemon found no
// format both sides accept, or could not set one up) that the node refuses
// them: an error on the program's own node, as the session manager gives
// a program it finds no node for. The program's stream reports it as an
// error with this node's reason; without it such a program waits for data
// that never comes and learns nothing. Links of the node are followed
// through the daemon's registry; the node's id may change (a node
// announced again).
//
// Threads: made and destroyed with the loop lock held; the registry's
// events run on the connection's event thread.
class LinkRefusals {
public:
    // `nodeId` gives the node's current id (SPA_ID_INVALID when none) on
    // the event thread; `reason` is the text the refused program gets.
    LinkRefusals(Connection& connection, std::function<std::uint32_t()> nodeId, std::string reason);
    ~LinkRefusals();
    LinkRefusals(const LinkRefusals&) = delete;
    LinkRefusals& operator=(const LinkRefusals&) = delete;

    // Refuses the programs whose links are still being set up (the node
    // was given a format it cannot serve) and takes those links away, so
    // the node is free for the next program. Event thread.
    void refuseUnsettled(const char* why);
    // Refuses every program linked to the node now, however far its link
    // got, and takes the links away (the node could not serve them).
    // Event thread or loop lock held.
    void refuseAll(const char* why);
    // Programs refused so far.
    int refused() const { return refused_; }

private:
    struct Link;
    static void onGlobal(void* data, std::uint32_t id, std::uint32_t permissions, const char* type,
                         std::uint32_t version, const spa_dict* props);
    static void onGlobalRemove(void* data, std::uint32_t id);
    static void onLinkInfo(void* data, const pw_link_info* info);
    // Tells the program owning `node`; false when it is not known.
    bool refuse(std::uint32_t node, const char* why);

    std::function<std::uint32_t()> nodeId_;
    std::string reason_;
    pw_registry* registry_ = nullptr;
    spa_hook registryListener_{};
    pw_registry_events registryEvents_{};
    pw_link_events linkEvents_{};
    // On the event thread:
    std::map<std::uint32_t, std::uint32_t> clientOfNode_;
    std::map<std::uint32_t, std::unique_ptr<Link>> links_;
    int refused_ = 0;
};

}  // namespace platform::pipewire
