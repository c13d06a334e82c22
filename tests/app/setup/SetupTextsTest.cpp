/*
 * Checks the wording setup builds at run time: a date put in the reader's locale, a diagnostics
 * report composed from schema problems, and sentences swapped for ones that fit a computer other
 * than a Mac. The tests compare nearly all results as whole strings, so a change of wording,
 * spacing or line feeds has to be made here too.
 */
#include "app/setup/SetupTexts.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

namespace ostrel {
namespace {

TEST(SetupTexts, TheTermsDateFollowsTheLocaleAndFallsBackToTheVersion)
{
    EXPECT_EQ(termsDate("2026-06-16", icu::Locale("en_US")), "June 16, 2026");
    EXPECT_EQ(termsDate("2026-06-16", icu::Locale("de_DE")), "16. Juni 2026");
    // Each is handed back unchanged. The last has the shape of a date but month 13 and day 40, so
    // checking the shape alone would not do.
    for (const char* broken : {"2026-6-16x", "version 3", "", "2026-13-40"})
        EXPECT_EQ(termsDate(broken, icu::Locale("en_US")), broken);
}

TEST(SetupTexts, DiagnosticsListEachProblemAndEndWithoutALineFeed)
{
    // A problem without a column stands for a whole table: it prints as "chat (missing table)",
    // where one with a column prints as "message.date".
    const std::string text = unsupportedDiagnostics({SchemaProblem{"message", "date"}, SchemaProblem{"chat", std::nullopt}},
                                                    "Linux: Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(text,
              "Ostrel: unsupported Messages database\n"
              "Linux: Debian GNU/Linux 12 (bookworm)\n"
              "Missing schema:\n"
              "  \u2022 message.date\n"
              "  \u2022 chat (missing table)")
        << text;
    // With no problems the heading stays, and so does the line feed after it.
    EXPECT_EQ(unsupportedDiagnostics({}, "Linux: x"), "Ostrel: unsupported Messages database\nLinux: x\nMissing schema:\n");
    // The rest of the line depends on the machine. Searching backwards from position 0 can match
    // only at the very start.
    EXPECT_EQ(systemLine().rfind("Linux: ", 0), 0u) << systemLine();
}

TEST(SetupTexts, MacPlacesAreReworded)
{
    struct Case {
        const char* original;
        const char* shown;
    };
    // The sentence that quotes a button must name it as the button's own row does, here "Show
    // File".
    const Case cases[] = {
        {"Allow Full Disk Access", "Allow access to chat.db"},
        {"Open System Settings", "Show File"},
        {"Open Messages", "Open Folder"},
        {"Click **Open System Settings**.", "Click **Show File** to see chat.db in its folder."},
        {"Not yet. Turn on Ostrel, then come back.", "Not yet. Ostrel still cannot read chat.db."},
        {"Messages is not set up on this Mac yet", "No Messages database on this computer yet"},
        {"Already synced? You are all set.", "Already synced? Copy chat.db from your Mac again."},
        // What Ostrel depends on here is the database's format, not macOS's access to it.
        {"I understand Ostrel depends on macOS access to Messages, which an Apple update could change or break.",
         "I understand Ostrel depends on the format of the Messages database, which an Apple update could change or "
         "break."},
        // Texts that are true everywhere stay as they are.
        {"Check Again", "Check Again"},
        {"Apple\u2019s Guide", "Apple\u2019s Guide"},
        {"Waiting for access. This page moves on by itself.", "Waiting for access. This page moves on by itself."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setupText(c.original), c.shown) << c.original;
}

}  // namespace
}  // namespace ostrel
