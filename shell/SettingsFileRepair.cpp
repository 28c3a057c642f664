#include "shell/SettingsFileRepair.h"

#include <QStringDecoder>

namespace shell {

SettingsFileRepair SettingsFileRepair::keepParsableLines(const QByteArray& bytes) {
    SettingsFileRepair repair;
    bool groupBroken = false;
    int number = 0;
    const auto drop = [&repair, &number](const QString& why) {
        if (repair.droppedLines.isEmpty()) {
            repair.firstReason = why;
        }
        repair.droppedLines.append(number);
    };
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        ++number;
        if (i == lines.size() - 1 && line.isEmpty()) {
            break;  // after the final line feed
        }
        if (line.contains('\0')) {
            drop(QStringLiteral("line %1 contains NUL bytes").arg(number));
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(line);
        if (decoder.hasError()) {
            drop(QStringLiteral("line %1 is not UTF-8 text").arg(number));
            continue;
        }
        const QStringView trimmed = QStringView(text).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#'))) {
            repair.text += line + '\n';
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            groupBroken = !trimmed.endsWith(QLatin1Char(']')) || trimmed.size() < 3;
            if (groupBroken) {
                drop(QStringLiteral("line %1 is an unterminated group").arg(number));
            } else {
                repair.text += line + '\n';
            }
            continue;
        }
        if (trimmed.indexOf(QLatin1Char('=')) <= 0) {
            drop(QStringLiteral("line %1 is not a key=value line").arg(number));
            continue;
        }
        if (groupBroken) {
            drop(QStringLiteral("line %1 belongs to a broken group").arg(number));
            continue;
        }
        repair.text += line + '\n';
    }
    return repair;
}

}  // namespace shell
