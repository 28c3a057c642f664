/*
 * Runs the server half of an SRP password login: it derives a verifier from a name and password,
 * computes the public value B, and turns the client's public value A into a session key and two
 * proofs. Big numbers live in Bn and Group, which release themselves, and Hasher forms each digest
 * by adding pieces in order. B depends on the private value b, so a B sent early from
 * srp_server_session matches the later record only if the same b goes into
 * srp_server_verifier_create. That call does all the arithmetic at once; srp_check_client_proof
 * then only compares stored bytes and marks the record authenticated.
 */
#include "airplay/crypto/Srp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace airplay {

// 512 hexadecimal digits, so N takes 256 bytes. Group pairs it with generator 2.
const char* const kSrpGroup2048Hex =
    "AC6BDB41324A9A9BF166DE5E1389582FAF72B6651987EE07FC3192943DB56050A37329CBB4A099ED8193E0757"
    "767A13DD52312AB4B03310DCD7F48A9DA04FD50E8083969EDB767B0CF6095179A163AB3661A05FBD5FAAAE82"
    "918A9962F0B93B855F97993EC975EEAA80D740ADBF4FF747359D041D5C33EA71D281E446B14773BCA97B43A2"
    "3FB801676BD207A436C6481F1D2B9078717461A5B9D32E688F87748544523B524B0D57D5EA77A2775D2ECFA0"
    "32CFBDBF52FB3786160279004E57AE6AF874E7303CE53299CCC041C7BC308D82A5698F3A8D0C38271AE35F8E"
    "9DBFBB694B5C803D89F7AE435DE236D525F54759B65E372FCD68EF20FA7111F9E4AFF73";

namespace {

using Bytes = std::vector<uint8_t>;

// An unknown id falls through to SHA-1, the same as kSrpSha1, so this never returns null for a bad
// value.
const EVP_MD* digestOf(int hash) {
    switch (hash) {
        case kSrpSha224:
            return EVP_sha224();
        case kSrpSha256:
            return EVP_sha256();
        case kSrpSha384:
            return EVP_sha384();
        case kSrpSha512:
            return EVP_sha512();
        default:
            return EVP_sha1();
    }
}

// Reports the oldest queued OpenSSL error. Callers rely on it not returning, so they carry on
// without an error path.
[[noreturn]] void fatal(const char* where) {
    fprintf(stderr, "SRP error at %s: %s\n", where, ERR_error_string(ERR_get_error(), nullptr));
    exit(1);
}

// One running digest; each update is one piece of the concatenation.
class Hasher {
public:
    explicit Hasher(int hash) : ctx_(EVP_MD_CTX_new()) {
        if (ctx_ == nullptr || EVP_DigestInit_ex(ctx_, digestOf(hash), nullptr) != 1) {
            fatal("hash_init");
        }
    }
    ~Hasher() { EVP_MD_CTX_free(ctx_); }
    // The object owns one digest context that the destructor frees, so a copy or a move would free
    // it twice.
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    Hasher(Hasher&&) = delete;
    Hasher& operator=(Hasher&&) = delete;

    Hasher& add(const uint8_t* data, size_t length) {
        if (EVP_DigestUpdate(ctx_, data, length) != 1) {
            fatal("hash_update");
        }
        return *this;
    }
    Hasher& add(const Bytes& b) { return add(b.data(), b.size()); }
    // Call once, as the last step, because the context takes no more data after the final call.
    // The buffer starts at the largest digest size and is cut to the real one, for example from 64
    // to 20 bytes for SHA-1.
    Bytes finish() {
        Bytes out(EVP_MAX_MD_SIZE);
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(ctx_, out.data(), &length) != 1) {
            fatal("hash_final");
        }
        out.resize(length);
        return out;
    }

private:
    EVP_MD_CTX* ctx_;
};

struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};

// Owns one BIGNUM and wipes it on release, since many of these values are secret (b, x, S).
// Copying is barred so that each number has a single owner.
struct Bn {
    BIGNUM* p = BN_new();
    Bn() = default;
    explicit Bn(const Bytes& b) { BN_bin2bn(b.data(), static_cast<int>(b.size()), p); }
    Bn(const uint8_t* d, size_t n) { BN_bin2bn(d, static_cast<int>(n), p); }
    ~Bn() { BN_clear_free(p); }
    Bn(const Bn&) = delete;
    Bn& operator=(const Bn&) = delete;
    Bn(Bn&&) = delete;
    Bn& operator=(Bn&&) = delete;
    // Shortest big-endian form, without leading zero bytes: 258 gives 01 02, and zero gives an
    // empty vector.
    Bytes bytes() const {
        Bytes out(BN_num_bytes(p));
        BN_bn2bin(p, out.data());
        return out;
    }
    // Fixed-width form with zero bytes in front: 2 at length 4 gives 00 00 00 02. The value must
    // fit in length bytes.
    Bytes padded(size_t length) const {
        Bytes out(length);
        BN_bn2binpad(p, out.data(), static_cast<int>(length));
        return out;
    }
};

struct Group {
    Bn N;
    Bn g;
    bool ok = false;
    // The hexadecimal arguments count only for kSrpGroupCustom; any other group id uses the
    // built-in pair. BN_hex2bn fills the numbers already allocated by the members, so ownership
    // stays with them. A missing text or a failed parse leaves ok false.
    Group(int group, const char* nHex, const char* gHex) {
        const char* n = group == kSrpGroupCustom ? nHex : kSrpGroup2048Hex;
        const char* gen = group == kSrpGroupCustom ? gHex : "2";
        ok = n != nullptr && gen != nullptr && BN_hex2bn(&N.p, n) > 0 && BN_hex2bn(&g.p, gen) > 0;
    }
    size_t length() const { return BN_num_bytes(N.p); }
};

std::once_flag seedOnce;

// Adds system randomness to the OpenSSL generator once per process, even with several threads
// calling. If the device can't be opened or gives a short read, nothing is added and RAND_bytes
// works from the library's own seeding.
void seedRandom() {
    std::call_once(seedOnce, [] {
        uint8_t seed[64];
        FILE* f = fopen("/dev/urandom", "rb");
        if (f != nullptr) {
            if (fread(seed, 1, sizeof seed, f) == sizeof seed) {
                RAND_seed(seed, sizeof seed);
            }
            fclose(f);
        }
        OPENSSL_cleanse(seed, sizeof seed);
    });
}

// x = H(salt | H(user ":" password)). The user text ends at its terminator, while the password has
// an explicit length and may hold zero bytes.
Bytes computeX(int hash, const char* user, const uint8_t* password, size_t passwordLength,
               const uint8_t* salt, size_t saltLength) {
    Bytes inner = Hasher(hash)
                      .add(reinterpret_cast<const uint8_t*>(user), strlen(user))
                      .add(reinterpret_cast<const uint8_t*>(":"), 1)
                      .add(password, passwordLength)
                      .finish();
    return Hasher(hash).add(salt, saltLength).add(inner).finish();
}

// k = H(N | g). With the built-in group the padded form hashes g as 255 zero bytes and then 02,
// the other form as the single byte 02. Client and server must use the same form or their proofs
// differ.
Bytes computeK(int hash, const Group& grp, bool padded) {
    if (padded) {
        return Hasher(hash).add(grp.N.bytes()).add(grp.g.padded(grp.length())).finish();
    }
    return Hasher(hash).add(grp.N.bytes()).add(grp.g.bytes()).finish();
}

// u = H(A | B). The order and the padding choice must match the client's, because u feeds into S
// on both sides.
Bytes computeU(int hash, const Group& grp, const Bn& A, const Bn& B, bool padded) {
    if (padded) {
        return Hasher(hash).add(A.padded(grp.length())).add(B.padded(grp.length())).finish();
    }
    return Hasher(hash).add(A.bytes()).add(B.bytes()).finish();
}

// B = k*v + g^b (mod N in the padded form).
bool computeB(int hash, const Group& grp, const Bn& v, const Bn& b, Bn& B, bool padded,
              BN_CTX* ctx) {
    // Small example with N = 23, g = 5, k = 3, v = 10, b = 2: g^b mod N is 2 and k*v is 30. The
    // padded form gives 7 + 2 = 9; the other gives 32, which is also 9 mod 23 but hashes
    // differently and can be longer than N.
    Bn k(computeK(hash, grp, padded));
    Bn kv;
    Bn gb;
    if (BN_mod_exp(gb.p, grp.g.p, b.p, grp.N.p, ctx) != 1) {
        return false;
    }
    if (padded) {
        return BN_mod_mul(kv.p, k.p, v.p, grp.N.p, ctx) == 1 &&
               BN_mod_add(B.p, kv.p, gb.p, grp.N.p, ctx) == 1;
    }
    return BN_mul(kv.p, k.p, v.p, ctx) == 1 && BN_add(B.p, kv.p, gb.p) == 1;
}

uint8_t* dupBytes(const Bytes& b) {
    // An empty input still gets one byte, so a null result means only that the allocation failed.
    // It uses malloc because callers release it with free().
    auto* out = static_cast<uint8_t*>(malloc(b.empty() ? 1 : b.size()));
    if (out != nullptr && !b.empty()) {
        memcpy(out, b.data(), b.size());
    }
    return out;
}

}  // namespace

// State of one login attempt. srp_server_verifier_create fills it in; afterwards only
// authenticated changes. u and S are kept for srp_debug_compute.
struct srp_server_verifier {
    int hash = 0;
    char* user = nullptr;
    Bytes B;
    bool authenticated = false;
    bool padded = true;
    Bytes M;
    Bytes HAMK;
    Bytes K;
    Bytes u;
    Bytes S;
};

// Length in bytes, for example 64 for SHA-512. It is also the size of the client proof and of
// HAMK, and half the size of the session key.
int srp_hash_length(int hash) {
    return EVP_MD_get_size(digestOf(hash));
}

void srp_create_verifier_with_salt(int hash, int group, const char* user, const uint8_t* password,
                                   size_t passwordLength, const uint8_t* salt, size_t saltLength,
                                   uint8_t** verifier, size_t* verifierLength, const char* nHex,
                                   const char* gHex) {
    *verifier = nullptr;
    *verifierLength = 0;
    Group grp(group, nHex, gHex);
    BN_CTX* ctx = BN_CTX_new();
    if (!grp.ok || ctx == nullptr) {
        BN_CTX_free(ctx);
        return;
    }
    Bn x(computeX(hash, user, password, passwordLength, salt, saltLength));
    Bn v;
    // v = g^x mod N. On failure the outputs keep the null and zero set at the top.
    if (BN_mod_exp(v.p, grp.g.p, x.p, grp.N.p, ctx) == 1) {
        Bytes vb = v.bytes();
        *verifier = dupBytes(vb);
        *verifierLength = *verifier != nullptr ? vb.size() : 0;
    }
    BN_CTX_free(ctx);
}

void srp_create_verifier(int hash, int group, const char* user, const uint8_t* password,
                         size_t passwordLength, uint8_t** salt, size_t* saltLength,
                         uint8_t** verifier, size_t* verifierLength, const char* nHex,
                         const char* gHex) {
    seedRandom();
    *salt = nullptr;
    *saltLength = 0;
    uint8_t raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1) {
        *verifier = nullptr;
        *verifierLength = 0;
        return;
    }
    // Leading zero bytes are dropped before hashing, so the salt hashed into x is byte for byte
    // the one returned. A draw that starts with one zero byte gives a 15-byte salt.
    Bn s(raw, sizeof raw);
    Bytes sb = s.bytes();  // minimal form
    srp_create_verifier_with_salt(hash, group, user, password, passwordLength, sb.data(), sb.size(),
                                  verifier, verifierLength, nHex, gHex);
    // The salt is handed out only together with a verifier; without one it stays null.
    if (*verifier == nullptr) {
        return;
    }
    *salt = dupBytes(sb);
    *saltLength = *salt != nullptr ? sb.size() : 0;
}

// Computes B alone, before A is known, and keeps no state. The caller holds on to b and passes it
// again when creating the verifier record.
void srp_server_session(int hash, int group, const uint8_t* verifier, size_t verifierLength,
                        const uint8_t* b, size_t bLength, uint8_t** B, size_t* BLength,
                        const char* nHex, const char* gHex, bool padded) {
    *B = nullptr;
    *BLength = 0;
    Group grp(group, nHex, gHex);
    BN_CTX* ctx = BN_CTX_new();
    Bn v(verifier, verifierLength);
    Bn bn(b, bLength);
    Bn Bv;
    if (grp.ok && ctx != nullptr && computeB(hash, grp, v, bn, Bv, padded, ctx)) {
        Bytes out = Bv.bytes();
        *B = dupBytes(out);
        *BLength = *B != nullptr ? out.size() : 0;
    }
    BN_CTX_free(ctx);
}

srp_server_verifier* srp_server_verifier_create(int hash, int group, const char* user,
                                                const uint8_t* salt, size_t saltLength,
                                                const uint8_t* verifier, size_t verifierLength,
                                                const uint8_t* A, size_t ALength, const uint8_t* b,
                                                size_t bLength, uint8_t** B, size_t* BLength,
                                                const char* nHex, const char* gHex, bool padded) {
    *B = nullptr;
    *BLength = 0;
    Group grp(group, nHex, gHex);
    BN_CTX* ctx = BN_CTX_new();
    if (!grp.ok || ctx == nullptr || user == nullptr) {
        BN_CTX_free(ctx);
        return nullptr;
    }
    Bn An(A, ALength);
    Bn v(verifier, verifierLength);
    Bn bn;
    Bn tmp;
    srp_server_verifier* result = nullptr;
    // A mod N == 0 would let a client force S = 0.
    if (BN_mod(tmp.p, An.p, grp.N.p, ctx) != 1 || BN_is_zero(tmp.p)) {
        BN_CTX_free(ctx);
        return nullptr;
    }
    // A supplied b reproduces a B already sent to the client; otherwise a fresh 32-byte value is
    // drawn.
    if (b != nullptr && bLength > 0) {
        BN_bin2bn(b, static_cast<int>(bLength), bn.p);
    } else {
        seedRandom();
        uint8_t raw[32];
        if (RAND_bytes(raw, sizeof raw) != 1) {
            BN_CTX_free(ctx);
            return nullptr;
        }
        BN_bin2bn(raw, sizeof raw, bn.p);
        OPENSSL_cleanse(raw, sizeof raw);
    }
    Bn Bv;
    Bn S;
    Bn vu;
    Bn base;
    if (computeB(hash, grp, v, bn, Bv, padded, ctx)) {
        // Uses A as received, not reduced mod N, because the client hashed the bytes it sent.
        Bytes u = computeU(hash, grp, An, Bv, padded);
        Bn un(u);
        // S = (A * v^u)^b mod N. With N = 23, A = 4, v = 10, u = 2, b = 2: v^u is 8, the base is
        // 32 mod 23 = 9, and S is 81 mod 23 = 12. A client with g = 5, a = 4, x = 3 reaches the
        // same 12.
        if (BN_mod_exp(vu.p, v.p, un.p, grp.N.p, ctx) == 1 &&
            BN_mod_mul(base.p, An.p, vu.p, grp.N.p, ctx) == 1 &&
            BN_mod_exp(S.p, base.p, bn.p, grp.N.p, ctx) == 1) {
            result = new srp_server_verifier();
            result->hash = hash;
            result->padded = padded;
            result->user = strdup(user);
            result->B = Bv.bytes();
            result->u = u;
            result->S = S.bytes();
            // Four-byte big-endian counters 0 and 1 stretch S into two digests, joined in that
            // order: 128 key bytes with SHA-512, 40 with SHA-1.
            static const uint8_t kZero[4] = {0, 0, 0, 0};
            static const uint8_t kOne[4] = {0, 0, 0, 1};
            Bytes k0 = Hasher(hash).add(result->S).add(kZero, 4).finish();
            Bytes k1 = Hasher(hash).add(result->S).add(kOne, 4).finish();
            result->K = k0;
            result->K.insert(result->K.end(), k1.begin(), k1.end());
            // M = H(H(N) xor H(g) | H(user) | salt | A | B | K). Here g, A and B go in as minimal
            // bytes even when the padded form is chosen; padding affects only k and u.
            Bytes hN = Hasher(hash).add(grp.N.bytes()).finish();
            Bytes hg = Hasher(hash).add(grp.g.bytes()).finish();
            for (size_t i = 0; i < hN.size(); i++) {
                hN[i] ^= hg[i];
            }
            Bytes hUser =
                Hasher(hash).add(reinterpret_cast<const uint8_t*>(user), strlen(user)).finish();
            result->M = Hasher(hash)
                            .add(hN)
                            .add(hUser)
                            .add(salt, saltLength)
                            .add(An.bytes())
                            .add(result->B)
                            .add(result->K)
                            .finish();
            // The server's answer, H(A | M | K), shows the client that the server holds the same
            // key. It is ready now but handed out only after the client proof matches.
            result->HAMK = Hasher(hash).add(An.bytes()).add(result->M).add(result->K).finish();
            *B = dupBytes(result->B);
            *BLength = *B != nullptr ? result->B.size() : 0;
        }
    }
    BN_CTX_free(ctx);
    return result;
}

const uint8_t* srp_check_client_proof(srp_server_verifier* v, const uint8_t* clientProof) {
    if (v == nullptr || clientProof == nullptr) {
        return nullptr;
    }
    // clientProof must point to at least srp_hash_length bytes, as no length is passed.
    // CRYPTO_memcmp takes the same time wherever the first difference lies.
    if (CRYPTO_memcmp(v->M.data(), clientProof, v->M.size()) != 0) {
        return nullptr;
    }
    v->authenticated = true;
    return v->HAMK.data();
}

bool srp_authenticated(const srp_server_verifier* v) {
    return v != nullptr && v->authenticated;
}

// The key exists as soon as the record does, before any proof, so check srp_authenticated before
// using it. v must not be null, and the pointer is valid until the record is freed.
const uint8_t* srp_session_key(const srp_server_verifier* v, size_t* length) {
    *length = v->K.size();
    return v->K.data();
}

void srp_server_verifier_free(srp_server_verifier* v) {
    if (v == nullptr) {
        return;
    }
    // Wipes the bytes first, because a vector releases its memory without clearing it.
    for (Bytes* b : {&v->B, &v->M, &v->HAMK, &v->K, &v->u, &v->S}) {
        OPENSSL_cleanse(b->data(), b->size());
    }
    // The name came from strdup, so it goes back through free, not delete.
    free(v->user);
    delete v;
}

void srp_debug_compute(int hash, int group, const char* user, const uint8_t* password,
                       size_t passwordLength, const uint8_t* salt, size_t saltLength,
                       const srp_server_verifier* v, const char* nHex, const char* gHex,
                       bool padded, srp_debug_values* out) {
    // Without a verifier record, u and S stay zero with length 0.
    memset(out, 0, sizeof *out);
    Group grp(group, nHex, gHex);
    Bytes x = computeX(hash, user, password, passwordLength, salt, saltLength);
    Bytes k = computeK(hash, grp, padded);
    memcpy(out->x, x.data(), x.size());
    out->xLength = x.size();
    memcpy(out->k, k.data(), k.size());
    out->kLength = k.size();
    if (v != nullptr) {
        memcpy(out->u, v->u.data(), v->u.size());
        out->uLength = v->u.size();
        // S can be as long as N, and a custom group may exceed 4096 bits, so the copy stops at 512
        // bytes. The digests need no such limit: the longest is 64 bytes, the size of their
        // fields.
        size_t n = v->S.size() < sizeof out->S ? v->S.size() : sizeof out->S;
        memcpy(out->S, v->S.data(), n);
        out->SLength = n;
    }
}

}  // namespace airplay
