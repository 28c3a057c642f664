#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The lines of a settings file that Qt's INI reader takes, and the lines it
// cannot: each bad line costs only itself (and a broken group line the keys
// under it, whose group is unknown, up to the next good group line).
//
// The reader's own rules decide, line by line ("\n" ends a line):
//  - kept: blank lines, comments (";" first), "[group]" lines and
//    "key=value" lines of UTF-8 text;
//  - dropped: NUL bytes, a carriage return anywhere but at the end (the
//    reader ends a line there too), text that is not UTF-8, a byte-order
//    mark, a line without an "=" outside quotes ("#" starts no comment for
//    the reader, and only spaces and tabs before a ";" leave it a comment),
//    an empty key, a "[" line without "]" or with an empty name, and a line
//    that would run on into the next one (an unclosed double quote, a
//    backslash at its end).
// The reader takes the kept text without a format error, line for line (the
// settings file's fuzz target holds the two to that). One pass over the
// lines, in memory: nothing is written.
namespace shell {

struct SettingsFileRepair {
    QByteArray text;          // the kept lines, in order, "\n" after each
    QList<int> droppedLines;  // 1-based numbers of the dropped lines, ascending
    QString firstReason;      // why the first dropped line was dropped

    bool clean() const { return droppedLines.isEmpty(); }

    // Pure; no file access.
    static SettingsFileRepair keepParsableLines(const QByteArray& bytes);
};

}  // namespace shell
