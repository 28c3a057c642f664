// Starts the AirPlay server library on loopback-reachable free ports and
// prints "PORT <n>" on standard output; serves until standard input closes.
// For manual runs of tools/airplay_sender and for the benchmarks.
// Usage: airplay_test_host <key file> [--pin N] [--nohold] [--log LEVEL]

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "airplay/server/Raop.h"

namespace {

void audioData(void*, airplay::decoded_audio_frame*) {
}
void videoData(void*, airplay::raop_ntp*, airplay::mirror_video_frame*) {
}
void showPin(void*, const char* pin) {
    printf("PIN %s\n", pin), fflush(stdout);
}
void logLine(void*, int level, const char* text) {
    fprintf(stderr, "[%d] %s\n", level, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <key file> [--pin N] [--nohold] [--log LEVEL]\n", argv[0]);
        return 2;
    }
    int pin = -1;
    bool noHold = false;
    int level = 4;
    for (int i = 2; i < argc; i++) {
        if (strcmp(argv[i], "--pin") == 0 && i + 1 < argc) {
            pin = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--nohold") == 0) {
            noHold = true;
        } else if (strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            level = atoi(argv[++i]);
        }
    }
    airplay::raop_host_callbacks callbacks{};
    callbacks.audio_data = audioData;
    callbacks.video_data = videoData;
    callbacks.show_pin = showPin;
    airplay::raop* server = airplay::raop_create(&callbacks);
    if (server == nullptr) {
        return 1;
    }
    airplay::raop_log_sink(server, logLine, nullptr);
    airplay::raop_log_level(server, level);
    if (airplay::raop_init_server(server, noHold, "02:11:22:7c:1e:07", argv[1]) != 0) {
        airplay::raop_destroy(server);
        return 1;
    }
    if (pin >= 0) {
        airplay::raop_set_option(server, "pin", pin);
    }
    airplay::raop_assign_udp_ports(server, 0, 0, 0);
    airplay::raop_assign_tcp_ports(server, 0, 0);
    uint16_t port = 0;
    if (airplay::raop_start(server, &port) != 0) {
        airplay::raop_destroy(server);
        return 1;
    }
    printf("PORT %u\n", port);
    fflush(stdout);
    char buffer[256];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    airplay::raop_destroy(server);
    return 0;
}
