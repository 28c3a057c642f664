// RTSP request round trip on loopback (OPTIONS and GET "/info"), p50/p99,
// against a plain TCP echo of the same request bytes as the reference.

#include <thread>

#include "bench/airplay/BenchServer.h"

// Each side is timed over one connection opened beforehand, so no sample includes a connect.
// OPTIONS and GET alternate on the same socket, which exposes both to the same conditions.
int main(int argc, char** argv) {
    int count = argc > 1 ? atoi(argv[1]) : 5000;
    bench::BenchServer server;
    int s = bench::connectLoopback(server.port());
    std::vector<double> options;
    std::vector<double> info;
    for (int i = 0; i < count; i++) {
        std::string request = "OPTIONS * RTSP/1.0\r\nCSeq: " + std::to_string(i) + "\r\n\r\n";
        double start = bench::nowUs();
        bench::exchange(s, request);
        options.push_back(bench::nowUs() - start);
        start = bench::nowUs();
        bench::exchange(s, "GET /info RTSP/1.0\r\nCSeq: " + std::to_string(i) + "\r\n\r\n");
        info.push_back(bench::nowUs() - start);
    }
    close(s);

    // Reference: an echo server answering each request with a fixed reply.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port is left at 0, so bind picks a free one; getsockname then writes it back into this
    // address for the connect below.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    // Listening before the thread starts lets the client connect even if accept has not run yet,
    // because the backlog holds the connection.
    listen(listener, 1);
    std::thread echo([listener] {
        int c = accept(listener, nullptr, nullptr);
        char buffer[4096];
        // With no Content-Length, exchange takes this reply as complete at the blank line. The
        // send leaves out the array's terminating zero.
        const char reply[] = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n";
        // One recv is answered with one reply, which works because the client waits for each reply
        // before it sends its next short request.
        while (recv(c, buffer, sizeof buffer, 0) > 0) {
            send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
        }
        close(c);
    });
    int r = bench::connectLoopback(ntohs(a.sin_port));
    std::vector<double> reference;
    for (int i = 0; i < count; i++) {
        double start = bench::nowUs();
        bench::exchange(r, "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n");
        reference.push_back(bench::nowUs() - start);
    }
    // Closing the client end makes the echo thread's recv return 0 and its loop end; joining first
    // would wait forever.
    close(r);
    echo.join();
    close(listener);
    double ref50 = bench::percentile(reference, 50);
    printf("rtsp OPTIONS round trip: p50 %.1f us, p99 %.1f us\n", bench::percentile(options, 50),
           bench::percentile(options, 99));
    printf("rtsp GET /info round trip: p50 %.1f us, p99 %.1f us\n", bench::percentile(info, 50),
           bench::percentile(info, 99));
    printf("reference TCP echo: p50 %.1f us, p99 %.1f us\n", ref50,
           bench::percentile(reference, 99));
    // Medians keep a few slow outliers from moving the ratio. An OPTIONS p50 of 60 us against 20
    // us for the echo prints 3.00.
    printf("ratio OPTIONS p50 / echo p50: %.2f\n", bench::percentile(options, 50) / ref50);
    return 0;
}
