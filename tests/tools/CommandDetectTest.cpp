/*
 * Feeds the detect subcommand through standard input, either as one plain text or, with --records,
 * as one JSON object per line. The tests pin the JSON lines it prints, the effect of --categories,
 * and the exit codes for bad arguments and bad records.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using ostrel::test::runKit;

namespace {

TEST(KitDetect, BodyFromStdinWithRangesInUtf16Units)
{
    // The emoji takes two UTF-16 units; the range counts them.
    const auto run = runKit({"detect"}, "\xF0\x9F\x98\x80 password: Blue42sky");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The emoji and its space take 3 units and "password: " takes 10, so the match starts at 13;
    // its 9 characters end it at 22, which is exclusive.
    EXPECT_EQ(run.out, "{\"category\":\"password\",\"range\":[13,22],\"text\":\"Blue42sky\"}\n");
    EXPECT_EQ(runKit({"detect", "--categories", "apiKey,ssn"}, "password: Blue42sky").out, "");
}

TEST(KitDetect, RecordsAcrossMessages)
{
    const auto run = runKit({"detect", "--records"},
                            "{\"guid\":\"q\",\"text\":\"whats the door code\",\"speaker\":\"Me\",\"date\":0}\n"
                            "{\"guid\":\"r\",\"text\":\"4821\",\"date\":\"1970-01-01T00:01:00Z\"}\n"
                            "{\"text\":\"password: Blue42sky\"}\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The question in q is what makes the bare digits in r a door code. The third record holds a
    // password but no guid, and no line is printed for it.
    EXPECT_EQ(run.out, "{\"guid\":\"r\",\"category\":\"standingCode\",\"range\":[0,4],\"text\":\"4821\"}\n");
}

TEST(KitDetect, RecordsTakeTheInkFlagAsReadWritesIt)
{
    // The records `read` prints feed `detect --records` as they stand.
    for (const char* flag : {"isInvisibleInk", "invisibleInk"}) {
        const auto run = runKit({"detect", "--records", "--categories", "invisibleInk"},
                                std::string("{\"guid\":\"g\",\"text\":\"see you at 6\",\"") + flag + "\":true}\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("\"category\":\"invisibleInk\""), std::string::npos) << flag << ": " << run.out;
    }
}

TEST(KitDetect, BadInput)
{
    // Category names are case-sensitive.
    EXPECT_EQ(runKit({"detect", "--categories", "Password"}, "x").exitCode, 2);
    const auto run = runKit({"detect", "--records"}, "{\"guid\":1}\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "line 1: expected an object with a \"text\" string\n");
}

}  // namespace
