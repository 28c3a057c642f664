#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The lines of a settings file that the INI reader can take, and the lines
// it cannot: comments (";" or "#"), "[group]" lines and "key=value" lines of
// UTF-8 text without NUL bytes are kept; every other line is dropped, and so
// are the keys under a broken group line (their group is unknown) up to the
// next good group line. Pure; no file access.
namespace shell {

struct SettingsFileRepair {
    QByteArray text;          // the kept lines, in order, "\n" after each
    QList<int> droppedLines;  // 1-based numbers of the dropped lines
    QString firstReason;      // why the first dropped line was dropped

    bool clean() const { return droppedLines.isEmpty(); }

    static SettingsFileRepair keepParsableLines(const QByteArray& bytes);
};

}  // namespace shell
