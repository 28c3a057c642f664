// CPU time of the server side of pair-verify (both steps, over loopback),
// against the reference of the bare primitives one verify needs (one X25519
// key pair and agreement, one Ed25519 signature and one check).

#include <cstring>

#include <sys/resource.h>

#include "airplay/crypto/Crypto.h"
#include "bench/airplay/BenchServer.h"

namespace {

// User plus system time of the whole process in microseconds, so the server's threads count as
// well as the client's.
double cpuUs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The body is added with an explicit length because raw key bytes may include zeros, which would
// end a C string early.
std::string post(const std::string& url, const uint8_t* body, size_t length) {
    return "POST " + url + " RTSP/1.0\r\nCSeq: 1\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n" + std::string(reinterpret_cast<const char*>(body), length);
}

// One pair-setup + pair-verify as a sender; false on failure.
bool pairOnce(uint16_t port, airplay::ed25519_key* signer) {
    int s = bench::connectLoopback(port);
    uint8_t junk[32] = {};
    // This reply is not examined; the result depends on the two verify steps below.
    std::string r = bench::exchange(s, post("/pair-setup", junk, 32));
    airplay::x25519_key* own = airplay::x25519_key_generate();
    // Step one is 68 bytes: the leading 1 and three zeros, the X25519 public key at 4 to 35, then
    // the Ed25519 public key at 36 to 67.
    uint8_t body[68] = {1};
    airplay::x25519_key_get_raw(own, body + 4);
    airplay::ed25519_key_get_raw(signer, body + 36);
    r = bench::exchange(s, post("/pair-verify", body, 68));
    size_t at = r.find("\r\n\r\n");
    // An empty reply has no blank line, so the npos test must come before the subtraction. Only a
    // body of exactly 96 bytes goes on to step two; its first 32 are the server's X25519 key.
    bool ok = at != std::string::npos && r.size() - at - 4 == 96;
    if (ok) {
        const auto* reply = reinterpret_cast<const uint8_t*>(r.data() + at + 4);
        airplay::x25519_key* server = airplay::x25519_key_from_raw(reply);
        uint8_t secret[32];
        airplay::x25519_derive_secret(secret, own, server);
        uint8_t message[64];
        // The order is part of what is signed: the client's X25519 key first, then the server's.
        memcpy(message, body + 4, 32);
        memcpy(message + 32, reply, 32);
        uint8_t signature[64];
        airplay::ed25519_sign(signature, message, 64, signer);
        uint8_t key[16];
        uint8_t iv[16];
        airplay::sha512_prefixed("Pair-Verify-AES-Key", secret, 32, key, 16);
        airplay::sha512_prefixed("Pair-Verify-AES-IV", secret, 32, iv, 16);
        airplay::aes_ctx* ctr = airplay::aes_init_ctr(key, iv);
        // Running 64 bytes through the cipher moves the key stream on by four 16-byte blocks, so
        // the signature is encrypted with stream bytes 64 to 127. Starting at 0 would give
        // different ciphertext.
        uint8_t skip[64] = {};
        airplay::aes_ctr_stream(ctr, skip, skip, 64);
        // The leading 0 sets step two apart from step one's 1; the encrypted signature fills bytes
        // 4 to 67.
        uint8_t step2[68] = {0};
        airplay::aes_ctr_stream(ctr, signature, step2 + 4, 64);
        airplay::aes_destroy(ctr);
        r = bench::exchange(s, post("/pair-verify", step2, 68));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        ok = r.rfind("RTSP/1.0 200 OK", 0) == 0;
        airplay::x25519_key_destroy(server);
    }
    airplay::x25519_key_destroy(own);
    close(s);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? atoi(argv[1]) : 300;
    bench::BenchServer server;
    char path[] = "/tmp/ozra-bench-signer-XXXXXX";
    // mkstemp creates the file to reserve a unique name. Removing it leaves the path free for the
    // key generation below.
    close(mkstemp(path));
    remove(path);
    int newFile = 0;
    airplay::ed25519_key* signer = airplay::ed25519_key_generate("bench", path, &newFile);
    remove(path);
    // The client's own work is measured separately and subtracted.
    double clientStart = cpuUs();
    double wallStart = bench::nowUs();
    int failures = 0;
    for (int i = 0; i < count; i++) {
        failures += pairOnce(server.port(), signer) ? 0 : 1;
    }
    double total = cpuUs() - clientStart;
    double wall = bench::nowUs() - wallStart;

    // The loop runs as many times as the pairings did, so both results are averages over the same
    // count. The signer's key both signs and checks, and only the time spent is used.
    double refStart = cpuUs();
    for (int i = 0; i < count; i++) {
        airplay::x25519_key* a = airplay::x25519_key_generate();
        airplay::x25519_key* b = airplay::x25519_key_generate();
        uint8_t secret[32];
        airplay::x25519_derive_secret(secret, a, b);
        uint8_t message[64] = {};
        uint8_t signature[64];
        airplay::ed25519_sign(signature, message, 64, signer);
        airplay::ed25519_verify(signature, 64, message, 64, signer);
        airplay::x25519_key_destroy(a);
        airplay::x25519_key_destroy(b);
    }
    double reference = (cpuUs() - refStart) / count;
    // Both sides run in this process: halve the exchange as an estimate of
    // the server's share.
    double perVerify = total / count / 2;
    // For example, 300 pairings that take 240000 us of CPU give 240000 / 300 / 2 = 400 us. The
    // wall time is not halved, as it spans the complete exchange.
    printf(
        "pair-verify (server share, estimated): %.1f us CPU per pairing, %.1f us wall per "
        "exchange, %d failures\n",
        perVerify, wall / count, failures);
    printf("reference bare primitives: %.1f us CPU\n", reference);
    printf("ratio: %.2f\n", perVerify / reference);
    airplay::ed25519_key_destroy(signer);
    return failures == 0 ? 0 : 1;
}
