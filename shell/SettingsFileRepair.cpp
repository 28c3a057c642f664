#include "shell/SettingsFileRepair.h"

#include <optional>
#include <vector>

#include <QByteArrayView>

namespace shell {
namespace {

enum class Kind { Other, Group, Key };

struct Line {
    int number = 0;
    QByteArray bytes;  // without its "\n"
    Kind kind = Kind::Other;
};

struct Lines {
    std::vector<Line> kept;
    QList<int> dropped;
    QString firstReason;
    int firstDropped = 0;

    // `why` completes "line <number> ...".
    void drop(int number, const QString& why) {
        if (dropped.isEmpty() || number < firstDropped) {
            firstDropped = number;
            firstReason = QStringLiteral("line %1 %2").arg(number).arg(why);
        }
        dropped.append(number);
    }
};

// The blanks the INI reader skips at the start of a line (a form feed or a
// vertical tab is text to it, and a line of such text has no "=").
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Why the reader cannot take `content` (a line without its final "\r") as
// a line of its own; nothing when it can. `kind` says what it is.
std::optional<QString> lineFault(QByteArrayView content, Kind* kind) {
    qsizetype start = 0;
    while (start < content.size() && isBlank(content[start])) {
        ++start;
    }
    *kind = Kind::Other;
    if (start == content.size() || content[start] == ';') {
        return std::nullopt;  // blank, or a comment up to the line's end
    }
    // The reader's scan: "=" outside quotes splits key and value, a
    // backslash takes the next character along (the line feed too), a
    // double quote runs on across line ends until the next one, and an
    // unquoted ";" ends the line (the rest is a comment).
    bool inQuotes = false;
    qsizetype equals = -1;
    qsizetype end = content.size();
    for (qsizetype i = start; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '=') {
            if (!inQuotes && equals < 0) {
                equals = i;
            }
        } else if (c == '\\') {
            if (i + 1 >= content.size()) {
                return QStringLiteral("ends in a backslash that joins it to the next line");
            }
            ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && !inQuotes) {
            end = i;
            break;
        }
    }
    if (inQuotes) {
        return QStringLiteral("opens a quotation it does not close");
    }
    const QByteArrayView logical = content.sliced(start, end - start);
    if (logical.startsWith('[')) {
        *kind = Kind::Group;
        const qsizetype close = logical.indexOf(']');
        if (close < 0 || logical.sliced(1, close - 1).trimmed().isEmpty()) {
            return QStringLiteral("is an unterminated group");
        }
        return std::nullopt;
    }
    *kind = Kind::Key;
    if (equals < 0 || equals >= end || content.sliced(start, equals - start).trimmed().isEmpty()) {
        return QStringLiteral("is not a key=value line");
    }
    return std::nullopt;
}

Lines splitByRules(const QByteArray& bytes) {
    Lines lines;
    bool groupBroken = false;
    qsizetype from = 0;
    int number = 0;
    while (from < bytes.size()) {
        qsizetype to = bytes.indexOf('\n', from);
        if (to < 0) {
            to = bytes.size();
        }
        ++number;
        const QByteArrayView line = QByteArrayView(bytes).sliced(from, to - from);
        from = to + 1;
        const auto drop = [&lines, number](const QString& why) { lines.drop(number, why); };
        if (line.contains('\0')) {
            drop(QStringLiteral("contains NUL bytes"));
            continue;
        }
        const QByteArrayView content = line.endsWith('\r') ? line.chopped(1) : line;
        if (content.contains('\r')) {
            drop(QStringLiteral("contains a carriage return"));
            continue;
        }
        if (!content.isValidUtf8()) {
            drop(QStringLiteral("is not UTF-8 text"));
            continue;
        }
        if (content.startsWith("\xef\xbb\xbf")) {
            drop(QStringLiteral("starts with a byte-order mark"));
            groupBroken = groupBroken || content.sliced(3).trimmed().startsWith('[');
            continue;
        }
        Kind kind = Kind::Other;
        if (const std::optional<QString> fault = lineFault(content, &kind)) {
            drop(*fault);
            if (kind == Kind::Group) {
                groupBroken = true;
            }
            continue;
        }
        if (kind == Kind::Group) {
            groupBroken = false;
        } else if (kind == Kind::Key && groupBroken) {
            drop(QStringLiteral("belongs to a broken group"));
            continue;
        }
        lines.kept.push_back({number, line.toByteArray(), kind});
    }
    return lines;
}

QByteArray joined(const std::vector<Line>& lines) {
    QByteArray text;
    for (const Line& line : lines) {
        text += line.bytes;
        text += '\n';
    }
    return text;
}

}  // namespace

SettingsFileRepair SettingsFileRepair::keepParsableLines(const QByteArray& bytes) {
    Lines lines = splitByRules(bytes);
    SettingsFileRepair repair;
    repair.text = joined(lines.kept);
    repair.droppedLines = lines.dropped;
    repair.firstReason = lines.firstReason;
    return repair;
}

}  // namespace shell
