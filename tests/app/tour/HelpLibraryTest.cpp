/*
 * Checks the wording of the Help articles and the search over them. The library is built from a
 * catalogue of targets, a function that finds the desktop's keys for a Mac combination, and
 * whether there is a tray; tests then search it or read its paragraphs. The catalogue's day, the
 * keys and the locale are fixed so that whole sentences can be compared. A change to an article's
 * wording, or to the built-in limits, has to be made here too.
 */
#include "app/tour/HelpLibrary.h"

#include "ostrelkit/fit/TargetCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unicode/locid.h>

namespace ostrel {
namespace {

// Finds only the keys a fake menu would give, so the rest stays visible.
std::optional<QKeySequence> fakeKeys(const QString& mac)
{
    if (mac == QStringLiteral("\u2325\u2318T"))
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T);
    // Qt calls the Super key META on Linux, so this one is written Super+Alt+L in the articles.
    if (mac == QStringLiteral("\u2303\u2325L"))
        return QKeySequence(Qt::META | Qt::ALT | Qt::Key_L);
    return std::nullopt;
}

class HelpLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ICU's default locale belongs to the whole process. It is set after the library member
        // has been built, since members are made with the fixture and SetUp runs later; whatever a
        // test body builds comes after it.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }

    static std::vector<QString> titles(const std::vector<HelpArticle>& articles)
    {
        std::vector<QString> out;
        for (const HelpArticle& article : articles)
            out.push_back(article.title);
        return out;
    }

    // Made anew for each test, with a fixed day so that the date in the limits article stays put.
    std::vector<HelpArticle> library = HelpLibrary::build(TargetCatalog{TargetCatalog::builtin(), TargetCatalog::day("2026-10-16")}, fakeKeys);
};

TEST_F(HelpLibraryTest, SearchRanksTitleMatchesFirstAndKeepsLibraryOrder)
{
    const QString quickCopy = QStringLiteral("Quick Copy from any app");
    const QString sensitive = QStringLiteral("Redact sensitive details");
    const QString prompts = QStringLiteral("Save your own prompts");
    const QString exports = QStringLiteral("Export files and Export All");
    const QString privacy = QStringLiteral("What stays on your computer");
    struct Case {
        QString query;
        std::vector<QString> expected;
    };
    // A title match goes first: "redact" puts the sensitive details article ahead of Quick Copy,
    // though Quick Copy comes earlier in the library, as the "copy" row shows. Every word has to
    // be found in the same article, so "reopen limits" finds none while "clipboard analytics"
    // finds one. The asterisks that mark bold text are not searchable.
    const std::vector<Case> cases{
        {QStringLiteral("quick copy"), {quickCopy}},
        {QStringLiteral("redact"), {sensitive, quickCopy, exports, privacy}},
        {QStringLiteral("REDACT"), {sensitive, quickCopy, exports, privacy}},
        {QStringLiteral("copy"), {quickCopy, sensitive, prompts, privacy}},
        {QStringLiteral("**"), {}},
        {QStringLiteral("reopen limits"), {}},
        // Accents and case folded the same way on both sides; a word may be part of one.
        {QStringLiteral("R\u00C9OPEN"), {QStringLiteral("Allow access to chat.db")}},
        {QStringLiteral("\tclipboard\n  analytics "), {privacy}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(titles(HelpLibrary::search(each.query, library)), each.expected) << each.query.toStdString();
}

TEST_F(HelpLibraryTest, BlankQueryGivesEveryArticleInTopicOrder)
{
    // A null string and one of nothing but white space must both count as no query.
    for (const QString& blank : {QString(), QStringLiteral(" \t\n")}) {
        const std::vector<HelpArticle> all = HelpLibrary::search(blank, library);
        // The sizes are compared first, as the loop reads both lists by the same index.
        ASSERT_EQ(all.size(), allHelpTopics.size());
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i].id, allHelpTopics[i]);
    }
}

TEST_F(HelpLibraryTest, TextsAreWrittenForThisDesktop)
{
    // A topic that is not in the library gives an empty text. That would pass every check for a
    // word that must be absent, so the checks for words that must be present are what catch it.
    const auto paragraphs = [&](HelpTopic topic) {
        for (const HelpArticle& article : library)
            if (article.id == topic)
                return article.paragraphs.join(QLatin1Char('\n'));
        return QString();
    };
    const QString access = paragraphs(HelpTopic::fullDiskAccess);
    EXPECT_EQ(library.front().title, QStringLiteral("Allow access to chat.db"));
    // Besides the wording of another system, this keeps "copy", "quick" and "redact" out of the
    // article, which would otherwise turn up in the searches for those words above.
    for (const char* word : {"copy", "quick", "redact", "Full Disk", "Mac"})
        EXPECT_FALSE(access.contains(QString::fromUtf8(word), Qt::CaseInsensitive)) << word << "\n" << access.toStdString();
    for (const char* needed : {"chat.db-wal", "chown", "**Show File**", "**Check Again**", "quits and reopens"})
        EXPECT_TRUE(access.contains(QString::fromUtf8(needed))) << needed << "\n" << access.toStdString();

    const QString quick = paragraphs(HelpTopic::quickCopy);
    EXPECT_TRUE(quick.contains(QStringLiteral("Press Super+Alt+L in any app."))) << quick.toStdString();
    EXPECT_TRUE(quick.contains(QStringLiteral("Use the tray icon instead."))) << quick.toStdString();
    // Where no app can have the key, the command a key of the desktop's own runs instead.
    EXPECT_TRUE(quick.contains(QStringLiteral(
        "add a custom shortcut with the command **ostrel quick-copy** in the desktop\u2019s keyboard settings")))
        << quick.toStdString();
    // The shortcut in the text comes from the fake key finder, so this also proves that
    // combinations inside an article's paragraphs are replaced.
    EXPECT_TRUE(paragraphs(HelpTopic::tooLong).contains(QStringLiteral("(**View > Trim to Fit**, Ctrl+Alt+Shift+T)")));

    const QString privacy = paragraphs(HelpTopic::privacy);
    EXPECT_TRUE(privacy.contains(QStringLiteral(
        "When you copy, the text goes only to this computer\u2019s clipboard. Ostrel marks it so clipboard history apps can skip it.")))
        << privacy.toStdString();
    EXPECT_TRUE(privacy.contains(QStringLiteral(
        "Ostrel makes no network connection. Updates come from your package manager. Ostrel has no analytics.")));
    EXPECT_TRUE(privacy.contains(QStringLiteral("names from your contacts file")));
    // Case counts here, unlike in the check of the access article, so a word that merely contains
    // "mac" in small letters passes.
    for (const HelpArticle& article : library)
        EXPECT_FALSE((article.title + article.paragraphs.join(QString())).contains(QStringLiteral("Mac")))
            << article.title.toStdString();
}

// On a desktop that shows no tray the Quick Copy article names the command a key of the
// desktop's own runs instead of the tray icon; every other article reads as it does with one.
TEST_F(HelpLibraryTest, WithoutATrayNoArticleNamesTheTray)
{
    // The last argument says that the desktop has no tray. All else matches the fixture's library,
    // so any difference between the two comes from it.
    const std::vector<HelpArticle> bare =
        HelpLibrary::build(TargetCatalog{TargetCatalog::builtin(), TargetCatalog::day("2026-10-16")}, fakeKeys, false);
    ASSERT_EQ(bare.size(), library.size());
    for (size_t i = 0; i < bare.size(); ++i) {
        const QString text = bare[i].title + bare[i].paragraphs.join(QLatin1Char('\n'));
        EXPECT_FALSE(text.contains(QStringLiteral("tray"), Qt::CaseInsensitive)) << text.toStdString();
        // The two libraries hold the same topics in the same order, so equal indexes can be
        // compared.
        if (bare[i].id != HelpTopic::quickCopy)
            EXPECT_EQ(bare[i].paragraphs, library[i].paragraphs) << bare[i].title.toStdString();
    }
    const auto quick = std::find_if(bare.begin(), bare.end(), [](const HelpArticle& a) { return a.id == HelpTopic::quickCopy; });
    ASSERT_NE(quick, bare.end());
    EXPECT_EQ(quick->paragraphs.front(),
              QStringLiteral("Quick Copy puts a conversation on your clipboard without opening the Ostrel window. Press "
                             "Super+Alt+L in any app, or a key you bind to **ostrel quick-copy**."));
    EXPECT_TRUE(quick->paragraphs.back().contains(QStringLiteral(
        "If another app uses Super+Alt+L, or the desktop gives no app a global shortcut (GNOME on Wayland), the shortcut "
        "does not open Quick Copy.")))
        << quick->paragraphs.back().toStdString();
}

TEST_F(HelpLibraryTest, LimitsArticleListsTheCatalogue)
{
    const HelpArticle limits = HelpLibrary::limitsArticle({TargetCatalog::builtin(), TargetCatalog::day("2026-10-16")});
    // Two opening paragraphs, one for each of the three targets, and three closing ones. The
    // targets therefore start at index 2, and the last paragraph is at 7.
    ASSERT_EQ(limits.paragraphs.size(), 8);
    EXPECT_EQ(limits.paragraphs[2], QStringLiteral("**ChatGPT:** Free 16K, Plus 32K, Pro (thinking) 400K. As a file: 1.05M."));
    EXPECT_EQ(limits.paragraphs[3], QStringLiteral("**Claude:** Free 200K, Pro 1M, Max 1M. As a file: 1M."));
    EXPECT_EQ(limits.paragraphs[4], QStringLiteral("**Gemini:** Free 32K, Plus 128K, Pro / Ultra 1M. As a file: 1.05M."));
    EXPECT_EQ(limits.paragraphs[7], QStringLiteral("Ostrel last checked these limits on October 16, 2026. AI companies change "
                                                   "their limits. Ostrel gets the new limits when you update the app."));

    // A catalogue with one target, no plans and no day. Its count is 2 + 1 + 3 = 6, and without a
    // day the sentence about the last check is left out, so the closing paragraph starts with the
    // one after it.
    const HelpArticle bare = HelpLibrary::limitsArticle({{ContextTarget{"x", "Solo", 2'500'000, {}}}, std::nullopt});
    ASSERT_EQ(bare.paragraphs.size(), 6);
    EXPECT_EQ(bare.paragraphs[2], QStringLiteral("**Solo:** . As a file: 2.5M."));
    EXPECT_TRUE(bare.paragraphs[5].startsWith(QStringLiteral("AI companies change their limits.")));
    // No targets: the two opening paragraphs and the three closing ones.
    EXPECT_EQ(HelpLibrary::limitsArticle({}).paragraphs.size(), 5);
}

TEST_F(HelpLibraryTest, TokensAreWrittenShort)
{
    // Below a million the count is cut to whole thousands, never rounded up: 999,999 stays 999K
    // and does not become 1M. From a million on it is rounded to two decimals and loses its
    // trailing zeros, so 1,048,576 gives 1.05M and 2,500,000 gives 2.5M.
    const std::vector<std::pair<int64_t, QString>> cases{
        {0, "0K"},          {999, "0K"},          {16'000, "16K"},      {999'999, "999K"},
        {1'000'000, "1M"}, {1'048'576, "1.05M"}, {1'050'000, "1.05M"}, {2'500'000, "2.5M"},
        {12'000'000, "12M"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(HelpLibrary::tokens(count), text) << count;
}

TEST_F(HelpLibraryTest, TopicsAndArticlesGoByTheirNames)
{
    for (HelpTopic topic : allHelpTopics) {
        // A topic's name must lead back to the same topic, since names are what the menu search
        // passes around.
        EXPECT_EQ(helpTopic(rawValue(topic)), topic);
        const std::optional<HelpArticle> found = HelpLibrary::article(topic);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->id, topic);
    }
    // Names are not matched loosely: a capital letter gives nothing, just as an unknown word does.
    EXPECT_FALSE(helpTopic(QStringLiteral("Privacy")));
    EXPECT_FALSE(helpTopic(QStringLiteral("nothing")));
}

TEST_F(HelpLibraryTest, KeyCombinationsAreFoundAndReplaced)
{
    // The finder knows the first combination and not the second, which must stay as written and
    // not vanish from the sentence.
    EXPECT_EQ(HelpKeys::withNativeKeys(QStringLiteral("Trim (\u2325\u2318T), or \u2318\u232B."), fakeKeys),
              QStringLiteral("Trim (Ctrl+Alt+Shift+T), or \u2318\u232B."));
    // A combination is one or more modifiers with a key right after them. The comma counts as a
    // key, while the last symbol is followed by a space and is not taken.
    EXPECT_EQ(HelpKeys::macCombinations(QStringLiteral("a \u21E7\u2318C b \u2318, c \u2318 d")),
              (QStringList{QStringLiteral("\u21E7\u2318C"), QStringLiteral("\u2318,")}));
}

}  // namespace
}  // namespace ostrel
