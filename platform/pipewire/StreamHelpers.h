#pragma once

#include <string>

#include <pipewire/pipewire.h>

#include "platform/pipewire/AudioSourceNode.h"

// Shared by the sound nodes of this layer (not for other folders).
namespace platform::pipewire {

class Connection;

// A new stream for a sound node of `mediaClass`, connected in `direction`
// with one fixed S16 format; null with a positive errno in *error. Call
// with the loop lock held.
pw_stream* connectAudioStream(Connection& connection, const char* mediaClass,
                              const std::string& nodeName, const std::string& description,
                              const AudioFormat& format, spa_direction direction,
                              spa_hook* listener, const pw_stream_events* events, void* data,
                              int* error);

// New description of a node's stream; 0 or a positive errno value.
int renameStream(Connection& connection, pw_stream* stream, const std::string& description);

}  // namespace platform::pipewire
