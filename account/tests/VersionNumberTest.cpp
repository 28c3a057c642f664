// The version comparison of the update checks, as one table against this
// program's version "1.0.20", and the parsing behind it.
#include <QString>
#include <gtest/gtest.h>

#include "account/VersionNumber.h"

namespace {

using account::isNewerVersion;
using account::parseVersionNumber;
using account::VersionNumber;

TEST(VersionNumber, OfferedAgainstThisVersion) {
    struct Case {
        const char* offered;
        bool newer;
    };
    const Case cases[] = {
        {"1.0.20", false},  // equal
        {"1.0.21", true},
        {"1.1", true},
        {"2", true},
        {"1.0.20.0", true},  // the longer number wins over its prefix
        {"1.0.3", false},    // 3 < 20
        {"1.0.19.99", false},
        {"1.0", false},
        {"0.9.99", false},
        {"v2.0", false},  // begins with a letter: the empty version
        {"", false},
        {" 2.0", false},
        {"1.0.21-beta", true},  // read up to the first character that does not fit
        {"1.0.20abc", false},
        {"1.0.20.", false},
        {"99999999999999999999999.0", true},  // saturates, still greater
        {"1..30", false},                     // "1" only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNewerVersion(QString::fromLatin1(c.offered), u"1.0.20"), c.newer)
            << '"' << c.offered << '"';
    }
}

TEST(VersionNumber, ParsesLeadingNumberOnly) {
    struct Case {
        const char* text;
        VersionNumber segments;
    };
    const Case cases[] = {
        {"1.0.20", {1, 0, 20}},
        {"007.1", {7, 1}},
        {"3.x", {3}},
        {"v1", {}},
        {"", {}},
        {"12", {12}},
        {"1.2.", {1, 2}},
        {"4-5", {4}},
        {"18446744073709551615", {UINT64_MAX}},
        {"18446744073709551616", {UINT64_MAX}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseVersionNumber(QString::fromLatin1(c.text)), c.segments) << c.text;
    }
}

}  // namespace
