// The settings file's line rules on their own: which lines stay, which go,
// and why the first went; and that Qt's INI reader takes what stays, line
// for line, with the account group after the bad line intact.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/SettingsFileRepair.h"

namespace {

using shell::SettingsFileRepair;

// One input and what the repair must make of it. Line numbers in dropped count from 1 in the
// input, not in the kept text, and firstReason is the message for the first of them, or empty when
// nothing is dropped.
struct Case {
    const char* name;
    QByteArray bytes;
    QByteArray kept;
    QList<int> dropped;
    const char* firstReason;
};

// Ends in a line feed on purpose: the case without a final line feed chops that byte off and
// expects it back, so the repair must complete the last line.
const QByteArray kAccount = "[UserInfo]\nemail=a@example.test\ntoken=t-1\n";

// Each case ends with the account group, which must survive it.
QList<Case> cases() {
    return {
        {"a clean file",
         "; note\n[A]\nk=v\n\n" + kAccount,
         "; note\n[A]\nk=v\n\n" + kAccount,
         {},
         ""},
        {"no final line feed", "[A]\nk=v\n" + kAccount.chopped(1), "[A]\nk=v\n" + kAccount, {}, ""},
        {"CR LF lines", "[A]\r\nk=v\r\n" + kAccount, "[A]\r\nk=v\r\n" + kAccount, {}, ""},
        {"a value with quotes and escapes",
         "[A]\nk=\"a;b\"\nl=x\\\\\nm=1;note\n" + kAccount,
         "[A]\nk=\"a;b\"\nl=x\\\\\nm=1;note\n" + kAccount,
         {},
         ""},
        {"a line without '='",
         "[A]\nk=v\nnonsense\n" + kAccount,
         "[A]\nk=v\n" + kAccount,
         {3},
         "line 3 is not a key=value line"},
        {"a line starting with '#'",
         "[A]\n# a note\n" + kAccount,
         "[A]\n" + kAccount,
         {2},
         "line 2 is not a key=value line"},
        {"a carriage return inside a line",
         "[A]\nk=v\rw\n" + kAccount,
         "[A]\n" + kAccount,
         {2},
         "line 2 contains a carriage return"},
        {"a lone invalid UTF-8 byte",
         "[A]\n\xe2\n" + kAccount,
         "[A]\n" + kAccount,
         {2},
         "line 2 is not UTF-8 text"},
        {"not UTF-8 in a value",
         "[A]\nk=\xff\n" + kAccount,
         "[A]\n" + kAccount,
         {2},
         "line 2 is not UTF-8 text"},
        {"an unclosed quotation",
         "[A]\nk=\"open\n" + kAccount,
         "[A]\n" + kAccount,
         {2},
         "line 2 opens a quotation it does not close"},
        {"a backslash at the end",
         "[A]\nk=v\\\n" + kAccount,
         "[A]\n" + kAccount,
         {2},
         "line 2 ends in a backslash that joins it to the next line"},
        {"'=' only inside quotes",
         "[A]\n\"k=v\"\n" + kAccount,
         "[A]\n" + kAccount,
         {2},
         "line 2 is not a key=value line"},
        {"an empty key",
         "[A]\n=v\n" + kAccount,
         "[A]\n" + kAccount,
         {2},
         "line 2 is not a key=value line"},
        {"NUL bytes",
         QByteArray("[A]\nk=\0v\n", 9) + kAccount,
         "[A]\n" + kAccount,
         {2},
         "line 2 contains NUL bytes"},
        {"a byte-order mark",
         "\xef\xbb\xbf[A]\nk=v\n" + kAccount,
         kAccount,
         {1, 2},
         "line 1 starts with a byte-order mark"},
        {"a broken group and its keys",
         "[A]\nk=v\n[B\nx=1\n[C]\ny=2\n" + kAccount,
         "[A]\nk=v\n[C]\ny=2\n" + kAccount,
         {3, 4},
         "line 3 is an unterminated group"},
        {"a group cut by ';'",
         "[B;]\nx=1\n" + kAccount,
         kAccount,
         {1, 2},
         "line 1 is an unterminated group"},
        {"an empty group name",
         "[]\nx=1\n" + kAccount,
         kAccount,
         {1, 2},
         "line 1 is an unterminated group"},
        {"a form feed alone",
         "[A]\nk=v\n\f\n" + kAccount,
         "[A]\nk=v\n" + kAccount,
         {3},
         "line 3 is not a key=value line"},
        {"a vertical tab before a ';'",
         "[A]\n\v;note\n\t; a comment\n" + kAccount,
         "[A]\n\t; a comment\n" + kAccount,
         {2},
         "line 2 is not a key=value line"},
        {"a form feed before a key", "[A]\n\fk=v\n" + kAccount, "[A]\n\fk=v\n" + kAccount, {}, ""},
    };
}

TEST(SettingsFileRepairTest, KeepsWhatTheIniReaderTakesAndNamesTheRest) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const SettingsFileRepair repair = SettingsFileRepair::keepParsableLines(c.bytes);
        // clean() has to agree with the list of dropped lines. A completed final line feed alone
        // does not make a file unclean.
        EXPECT_EQ(repair.clean(), c.dropped.isEmpty());
        EXPECT_EQ(repair.droppedLines, c.dropped);
        EXPECT_EQ(repair.firstReason, QString::fromUtf8(c.firstReason));
        EXPECT_EQ(repair.text, c.kept);
    }
}

// The reader itself agrees: the kept text reads without a format error, and
// the account after the bad line is whole. (The repair writes nothing; the
// files here are the test's own.)
TEST(SettingsFileRepairTest, QtsReaderTakesEveryKeptLine) {
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
    // locals declared before it and outlive it.
    int argc = 1;
    char name[] = "SettingsFileRepairTest";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const SettingsFileRepair repair = SettingsFileRepair::keepParsableLines(c.bytes);
        // QSettings shares its cached contents between objects on the same path within a process,
        // so a new file name for each case keeps one case's keys out of the next.
        const QString path = dir.filePath(QStringLiteral("case%1.ini").arg(++n));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(repair.text);
        // Closing flushes the bytes to disk before QSettings opens the same path.
        file.close();
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("UserInfo/email")).toString(),
                  QStringLiteral("a@example.test"));
        EXPECT_EQ(settings.value(QStringLiteral("UserInfo/token")).toString(),
                  QStringLiteral("t-1"));
        EXPECT_EQ(settings.status(), QSettings::NoError);
    }
}

// A damaged file of the largest size the program reads, one bad line every
// few lines: one pass (a second pass over the kept text drops nothing).
TEST(SettingsFileRepairTest, OnePassOverALargeDamagedFile) {
    QByteArray bytes = "[A]\n";
    int expectedDropped = 0;
    for (int line = 2; bytes.size() < (1 << 20) - 64; ++line) {
        if (line % 7 == 0) {
            bytes += "no equals sign here\n";
            ++expectedDropped;
        } else {
            bytes += "key" + QByteArray::number(line) + "=value\n";
        }
    }
    bytes += kAccount;
    const SettingsFileRepair repair = SettingsFileRepair::keepParsableLines(bytes);
    EXPECT_EQ(repair.droppedLines.size(), expectedDropped);
    // The account comes last, so finding it whole shows that the repair went on to the end of the
    // input after thousands of dropped lines.
    EXPECT_TRUE(repair.text.endsWith(kAccount));
    const SettingsFileRepair again = SettingsFileRepair::keepParsableLines(repair.text);
    EXPECT_TRUE(again.clean());
    EXPECT_EQ(again.text, repair.text);
}

}  // namespace
