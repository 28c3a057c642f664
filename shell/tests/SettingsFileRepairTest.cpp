// The settings file's line rules on their own: which lines stay, which go,
// and why the first went.

#include <gtest/gtest.h>

#include "shell/SettingsFileRepair.h"

namespace {

using shell::SettingsFileRepair;

TEST(SettingsFileRepairTest, KeepsWhatTheIniReaderTakesAndNamesTheRest) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray kept;
        QList<int> dropped;
        const char* firstReason;
    };
    const Case cases[] = {
        {"a clean file", "; note\n[A]\nk=v\n\n# other\n", "; note\n[A]\nk=v\n\n# other\n", {}, ""},
        {"no final line feed", "[A]\nk=v", "[A]\nk=v\n", {}, ""},
        {"CR LF lines", "[A]\r\nk=v\r\n", "[A]\r\nk=v\r\n", {}, ""},
        {"a line without '='",
         "[A]\nk=v\nnonsense\nj=w\n",
         "[A]\nk=v\nj=w\n",
         {3},
         "line 3 is not a key=value line"},
        {"an empty key", "[A]\n=v\n", "[A]\n", {2}, "line 2 is not a key=value line"},
        {"NUL bytes", QByteArray("[A]\nk=\0v\n", 8), "[A]\n", {2}, "line 2 contains NUL bytes"},
        {"not UTF-8", "[A]\nk=\xff\n", "[A]\n", {2}, "line 2 is not UTF-8 text"},
        {"a broken group and its keys",
         "[A]\nk=v\n[B\nx=1\n[C]\ny=2\n",
         "[A]\nk=v\n[C]\ny=2\n",
         {3, 4},
         "line 3 is an unterminated group"},
        {"an empty group name", "[]\nx=1\n", "", {1, 2}, "line 1 is an unterminated group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFileRepair repair = SettingsFileRepair::keepParsableLines(c.bytes);
        EXPECT_EQ(repair.clean(), c.dropped.isEmpty());
        EXPECT_EQ(repair.droppedLines, c.dropped);
        EXPECT_EQ(repair.firstReason, QString::fromUtf8(c.firstReason));
        if (!repair.clean()) {
            EXPECT_EQ(repair.text, c.kept);
        }
    }
}

}  // namespace
