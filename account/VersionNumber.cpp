/*
 * Compares dotted version texts number by number, so "1.10" is newer than "1.9". Parsing reads the
 * leading digits and dots and ignores the rest, so it cannot fail; text without a leading digit
 * gives an empty list, which ranks below any other.
 */
#include "account/VersionNumber.h"

#include <algorithm>
#include <limits>

namespace account {
namespace {

// ASCII digits only; QChar::isDigit() would accept other scripts, for which subtracting u'0' gives
// wrong values.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

VersionNumber parseVersionNumber(QStringView text) {
    VersionNumber segments;
    qsizetype i = 0;
    while (i < text.size() && isDigit(text[i])) {
        std::uint64_t value = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            const auto digit = static_cast<std::uint64_t>(text[i].unicode() - u'0');
            constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
            // Saturates instead of wrapping: 1844674407370955161 followed by 5 just fits, followed
            // by 6 it becomes kMax and stays there.
            value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
        }
        segments.push_back(value);
        // A dot continues the number only when a digit follows it.
        if (i + 1 < text.size() && text[i] == QLatin1Char('.') && isDigit(text[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    return segments;
}

int compareVersionNumbers(const VersionNumber& a, const VersionNumber& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    // With equal leading segments the longer one wins, so "1.2.0" ranks above "1.2".
    return a.size() < b.size() ? -1 : 1;
}

bool isNewerVersion(QStringView offered, QStringView current) {
    return compareVersionNumbers(parseVersionNumber(offered), parseVersionNumber(current)) > 0;
}

}  // namespace account
