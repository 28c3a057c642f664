/*
 * Pins down the byte form of a request that carries file paths, in both directions: what the
 * encoder writes, what the decoder gives back and which bytes the decoder must turn down. The
 * fixed-byte test holds the layout still, the round trip shows that the two functions agree, and
 * the malformed cases and random edits press on the decoder. An empty path list is the odd one
 * out: it encodes to the bare word ACTIVATE, while a zero count decodes as an empty file list.
 */
#include <random>

#include <gtest/gtest.h>

#include "shell/SingleInstanceRequest.h"

namespace {

using shell::DecodedLaunchRequest;

TEST(SingleInstanceRequestTest, EncodesByTheTable) {
    EXPECT_EQ(shell::buildSingleInstanceRequest({}), QByteArray("ACTIVATE"));
    const QStringList paths = {QStringLiteral("a"), QString::fromUtf8("é"), QString::fromUtf8("😀")};
    // The count comes first as four big-endian bytes, then for each path its length in bytes and
    // its UTF-16 units, high byte first. The emoji needs the surrogate pair d83d de00, so its
    // length is 4 where the other two have 2.
    const QByteArray expected = QByteArray::fromHex(
        "00000003"
        "00000002"
        "0061"
        "00000002"
        "00e9"
        "00000004"
        "d83dde00");
    EXPECT_EQ(shell::buildSingleInstanceRequest(paths), expected);
}

TEST(SingleInstanceRequestTest, RoundTripsPathsAsGiven) {
    const QStringList paths = {QStringLiteral("/tmp/a b/c.mp4"), QStringLiteral("relative/x.mov"),
                               QString::fromUtf8("/媒体/视频.mp4"), QStringLiteral("\"kept\"")};
    const DecodedLaunchRequest decoded =
        shell::decodeSingleInstanceRequest(shell::buildSingleInstanceRequest(paths));
    ASSERT_EQ(decoded.kind, DecodedLaunchRequest::Kind::FileList);
    EXPECT_EQ(decoded.filePaths, paths);
    EXPECT_EQ(shell::decodeSingleInstanceRequest("ACTIVATE").kind,
              DecodedLaunchRequest::Kind::Activate);
}

TEST(SingleInstanceRequestTest, RejectsMalformedBytes) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Lengths count the bytes of two-byte units, so a length of 1 cannot be right, and 00000010
    // claims 16 bytes where 2 follow. ffffffff is the length QDataStream writes for a null
    // QString.
    const Case cases[] = {
        {"three bytes", QByteArray::fromHex("000001")},
        {"huge count, no paths", QByteArray::fromHex("7fffffff")},
        {"count beyond bytes", QByteArray::fromHex("00000002"
                                                   "00000002"
                                                   "0061")},
        {"length beyond bytes", QByteArray::fromHex("00000001"
                                                    "00000010"
                                                    "0061")},
        {"odd length", QByteArray::fromHex("00000001"
                                           "00000001"
                                           "61")},
        {"null string", QByteArray::fromHex("00000001"
                                            "ffffffff")},
        {"trailing bytes", QByteArray::fromHex("00000001"
                                               "00000002"
                                               "0061"
                                               "00")},
        {"activate with newline", QByteArray("ACTIVATE\n")},
        {"text", QByteArray("hello there, running instance")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedLaunchRequest decoded = shell::decodeSingleInstanceRequest(c.bytes);
        EXPECT_EQ(decoded.kind, DecodedLaunchRequest::Kind::Invalid);
        // The trailing-bytes case holds one complete path before the extra byte; even so, a
        // rejected request must hand out no paths.
        EXPECT_TRUE(decoded.filePaths.isEmpty());
        EXPECT_FALSE(decoded.error.isEmpty());
    }
    // An empty list is well-formed and opens nothing.
    const DecodedLaunchRequest empty =
        shell::decodeSingleInstanceRequest(QByteArray::fromHex("00000000"));
    EXPECT_EQ(empty.kind, DecodedLaunchRequest::Kind::FileList);
    EXPECT_TRUE(empty.filePaths.isEmpty());
}

// Mutated requests (flipped, cut and inserted bytes) never crash the decoder,
// and whatever it accepts re-encodes to exactly the bytes received.
TEST(SingleInstanceRequestTest, MutatedRequestsDecodeSafelyOrNotAtAll) {
    const QByteArray seed = shell::buildSingleInstanceRequest(
        {QStringLiteral("/tmp/a.mp4"), QString::fromUtf8("/媒体/b.mov"), QStringLiteral("c")});
    // The fixed seed repeats the same edits on each run, so a failing round can be reproduced.
    std::mt19937 random(20261217);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        // A cut at 0 empties the array, and the loop must stop there because the next line takes a
        // remainder by the size.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const qsizetype at = static_cast<qsizetype>(random() % bytes.size());
            switch (random() % 3) {
                case 0:
                    bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
                    break;
                case 1:
                    bytes.truncate(at);
                    break;
                default:
                    bytes.insert(at, static_cast<char>(random() % 256));
                    break;
            }
        }
        const shell::DecodedLaunchRequest decoded = shell::decodeSingleInstanceRequest(bytes);
        if (decoded.kind == shell::DecodedLaunchRequest::Kind::FileList) {
            ++accepted;
            // A zero count decodes to an empty list, but the encoder turns an empty list into the
            // 8 bytes of ACTIVATE. That one case is therefore compared with four zero bytes
            // instead of the re-encoded form.
            ASSERT_EQ(shell::buildSingleInstanceRequest(decoded.filePaths).size() == 8 &&
                              decoded.filePaths.isEmpty()
                          ? QByteArray::fromHex("00000000")
                          : shell::buildSingleInstanceRequest(decoded.filePaths),
                      bytes);
        }
    }
    // A decoder that rejected everything would pass the loop without a single comparison.
    EXPECT_GT(accepted, 0);
}

}  // namespace
