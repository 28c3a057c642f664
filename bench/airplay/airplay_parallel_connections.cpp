// Twelve parallel connections (the daemon's maximum), each sending OPTIONS
// requests back to back: requests per second served by the single daemon
// thread, against one connection doing the same number alone.

#include <atomic>
#include <thread>

#include "bench/airplay/BenchServer.h"

namespace {

// The server answers only the first RAOP client 200; the others get 409,
// which takes the same path through the daemon.
double run(uint16_t port, int connections, int perConnection, std::atomic<int>& answered) {
    std::vector<int> sockets;
    for (int i = 0; i < connections; i++) {
        sockets.push_back(bench::connectLoopback(port));
    }
    double start = bench::nowUs();
    std::vector<std::thread> threads;
    for (int s : sockets) {
        threads.emplace_back([s, perConnection, &answered] {
            for (int i = 0; i < perConnection; i++) {
                if (!bench::exchange(s, "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n").empty()) {
                    answered++;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    double elapsed = bench::nowUs() - start;
    for (int s : sockets) {
        close(s);
    }
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    int perConnection = argc > 1 ? atoi(argv[1]) : 2000;
    bench::BenchServer server;
    std::atomic<int> answered{0};
    double parallel = run(server.port(), 12, perConnection, answered);
    int parallelAnswered = answered.exchange(0);
    double single = run(server.port(), 1, 12 * perConnection, answered);
    int singleAnswered = answered.load();
    double parallelRate = parallelAnswered / (parallel / 1e6);
    double singleRate = singleAnswered / (single / 1e6);
    printf("12 parallel connections: %d of %d answered, %.0f requests/s\n", parallelAnswered,
           12 * perConnection, parallelRate);
    printf("reference 1 connection: %d answered, %.0f requests/s\n", singleAnswered, singleRate);
    printf("ratio parallel / single: %.2f\n", parallelRate / singleRate);
    return parallelAnswered == 12 * perConnection ? 0 : 1;
}
