#pragma once

#include <cstdint>
#include <vector>

#include <QStringView>

// Version numbers of the update check: non-negative integers separated by
// dots, read from the start of a text up to the first character that does
// not continue that pattern ("1.0.20-beta" is 1.0.20, "v2.0" and "" are
// the empty version). A segment too large for 64 bits counts as the largest
// value. Pure functions, any thread.
namespace account {

using VersionNumber = std::vector<std::uint64_t>;

VersionNumber parseVersionNumber(QStringView text);

// Segment by segment from the left, the first differing segment decides;
// when one is a prefix of the other, the longer one is greater.
// Negative, 0 or positive like a three-way comparison.
int compareVersionNumbers(const VersionNumber& a, const VersionNumber& b);

// True only when `offered` compares greater than `current`.
bool isNewerVersion(QStringView offered, QStringView current);

}  // namespace account
