#include "shell/SettingsFileRepair.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QByteArrayView>
#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QTemporaryFile>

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

// The INI reader's blanks.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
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

// What Qt's reader makes of some kept lines: each is followed by a marker
// key of its own, so a line that swallows what follows it loses its marker.
struct ReaderCheck {
    bool ran = false;  // false: no scratch file could be written
    bool formatError = false;
    QList<qsizetype> unmarked;  // indexes (into the checked list) without marker
};

class QtReader {
public:
    explicit QtReader(QString folder) : folder_(std::move(folder)) {
        marker_ = QByteArray("ozraLineCheck") +
                  QByteArray::number(QRandomGenerator::system()->generate64(), 36) + '_';
    }

    ReaderCheck check(const std::vector<const Line*>& lines) const {
        ReaderCheck result;
        QByteArray text;
        for (size_t i = 0; i < lines.size(); ++i) {
            text += lines[i]->bytes;
            text += '\n';
            text += marker_ + QByteArray::number(qulonglong(i)) + "=1\n";
        }
        QTemporaryFile file(QDir(folder_).filePath(QStringLiteral("morvane.ini.check-XXXXXX")));
        if (!file.open() || file.write(text) != text.size() || !file.flush()) {
            return result;
        }
        file.close();
        result.ran = true;
        QSettings reader(file.fileName(), QSettings::IniFormat);
        const QStringList keys = reader.allKeys();
        result.formatError = reader.status() != QSettings::NoError;
        QSet<qulonglong> marked;
        const QString marker = QString::fromLatin1(marker_);
        for (const QString& key : keys) {
            const QStringView name = QStringView(key).sliced(key.lastIndexOf(QLatin1Char('/')) + 1);
            if (name.startsWith(marker)) {
                bool ok = false;
                const qulonglong index = name.sliced(marker.size()).toULongLong(&ok);
                if (ok) {
                    marked.insert(index);
                }
            }
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!marked.contains(qulonglong(i))) {
                result.unmarked.append(qsizetype(i));
            }
        }
        return result;
    }

private:
    QString folder_;
    QByteArray marker_;
};

// Indexes (into `lines`) of the lines the reader rejects on their own, found
// by halving: a part the reader takes whole has none.
bool collectRejected(const QtReader& reader, const std::vector<const Line*>& lines, size_t from,
                     size_t to, QList<size_t>* rejected, int* budget) {
    if (from >= to) {
        return true;
    }
    if (--*budget < 0) {
        return false;
    }
    const std::vector<const Line*> part(lines.begin() + qsizetype(from),
                                        lines.begin() + qsizetype(to));
    const ReaderCheck check = reader.check(part);
    if (!check.ran) {
        return false;
    }
    if (!check.formatError) {
        return true;
    }
    if (to - from == 1) {
        rejected->append(from);
        return true;
    }
    const size_t middle = from + (to - from) / 2;
    return collectRejected(reader, lines, from, middle, rejected, budget) &&
           collectRejected(reader, lines, middle, to, rejected, budget);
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

SettingsFileRepair SettingsFileRepair::keepLinesQtAccepts(const QByteArray& bytes,
                                                          const QString& scratchFolder) {
    Lines lines = splitByRules(bytes);
    const QtReader reader(scratchFolder);
    // Each round drops at least one line; the rounds are bounded all the
    // same, and a text the reader still rejects after them is not used.
    // Without a scratch file the line rules alone decide.
    bool readable = false;
    for (int round = 0; round < 64; ++round) {
        std::vector<const Line*> kept;
        kept.reserve(lines.kept.size());
        for (const Line& line : lines.kept) {
            kept.push_back(&line);
        }
        const ReaderCheck check = reader.check(kept);
        if (!check.ran) {
            readable = true;
            break;
        }
        QList<size_t> bad;
        QString why;
        if (!check.unmarked.isEmpty()) {
            // The first line without its marker hid it: it runs on.
            bad.append(size_t(check.unmarked.first()));
            why = QStringLiteral("runs on into the next line");
        } else if (check.formatError) {
            int budget = 4096;
            if (!collectRejected(reader, kept, 0, kept.size(), &bad, &budget) || bad.isEmpty()) {
                break;
            }
            why = QStringLiteral("is rejected by the settings reader");
        } else {
            readable = true;
            break;
        }
        // Drop them (and the keys of a dropped group line, up to the next
        // group line) and check again.
        std::vector<Line> next;
        next.reserve(lines.kept.size());
        bool groupDropped = false;
        for (size_t i = 0; i < lines.kept.size(); ++i) {
            const Line& line = lines.kept[i];
            if (bad.contains(i)) {
                lines.drop(line.number, why);
                if (line.kind == Kind::Group) {
                    groupDropped = true;
                }
                continue;
            }
            if (line.kind == Kind::Group) {
                groupDropped = false;
            } else if (line.kind == Kind::Key && groupDropped) {
                lines.drop(line.number, QStringLiteral("belongs to a broken group"));
                continue;
            }
            next.push_back(line);
        }
        lines.kept = std::move(next);
    }
    std::sort(lines.dropped.begin(), lines.dropped.end());
    SettingsFileRepair repair;
    repair.text = joined(lines.kept);
    repair.droppedLines = lines.dropped;
    repair.firstReason = lines.firstReason;
    repair.readable = readable;
    return repair;
}

}  // namespace shell
