/*
 * Checks how an output gate answers five ways of taking a payload out of the app. Each row of the
 * first test pairs a gate state and an acknowledgement with the expected answers as text; decide()
 * is run for each verb and its Decision turned into the same kind of text. Rows where several
 * conditions hold at once pin the order of the checks: pending output, then a block, then an
 * unacknowledged warning, then a file being prepared. The second test pins which verb an export
 * request is judged as.
 */
#include "app/model/OutputGate.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Verb = OutputGate::Verb;
using Decision = OutputGate::Decision;

// Case::answers is matched to this array by index, so a verb added or moved here needs the same
// change in each row and in the size of answers.
const Verb everyVerb[] = {Verb::copy(), Verb::download(), Verb::exportFile(ExportFormat::pdf), Verb::dragOut(),
                          Verb::quickCopy()};

std::string describe(const Decision& decision)
{
    switch (decision.kind) {
    case Decision::Kind::proceed:
        return "proceed";
    case Decision::Kind::notReady:
        return "notReady";
    case Decision::Kind::warn:
        return "warn(" + std::to_string(decision.warnCount) + ")";
    case Decision::Kind::blocked:
        // The reason is part of the text, so a row also checks which block was read: a copyBlock
        // of "Too big." becomes "blocked(Too big.)". A file being prepared is told by its kind
        // alone.
        return decision.block.kind == OutputGate::Block::Kind::preparingFile ? "blocked(preparingFile)"
                                                                             : "blocked(" + decision.block.reason + ")";
    }
    return "?";
}

std::string name(const Verb& verb)
{
    switch (verb.kind) {
    case Verb::Kind::copy:
        return "copy";
    case Verb::Kind::download:
        return "download";
    case Verb::Kind::exportFile:
        return "export";
    case Verb::Kind::dragOut:
        return "dragOut";
    case Verb::Kind::quickCopy:
        return "quickCopy";
    }
    return "?";
}

struct Case {
    const char* what;
    // Fields that a row does not name keep their defaults; the first row shows that a default gate
    // lets all five verbs proceed.
    OutputGate gate;
    bool acknowledged;
    // The answer for copy, download, export, drag-out and quick copy, in that order.
    std::array<const char*, 5> answers;
};

TEST(OutputGate, DecidesEachVerbByTheRuleInOrder)
{
    // Prompt flags add to the transcript's for copy, download and quick copy only: with 2 and 1,
    // copy warns of 2 + 1 = 3 and export of 2. Acknowledging lifts the warning but not the wait
    // for a file, so export stays blocked there.
    const Case cases[] = {
        {"a clear state", {}, false, {"proceed", "proceed", "proceed", "proceed", "proceed"}},
        {"a render in flight beats a block and a warning",
         {.outputPending = true, .transcriptFlags = 2, .copyBlock = "No.", .saveBlock = "No."},
         false,
         {"notReady", "notReady", "notReady", "notReady", "notReady"}},
        {"each verb reads its own block",
         {.copyBlock = "Too big.", .saveBlock = std::nullopt},
         false,
         {"blocked(Too big.)", "proceed", "proceed", "proceed", "blocked(Too big.)"}},
        {"saving verbs read the save block",
         {.copyBlock = std::nullopt, .saveBlock = "Pick one."},
         false,
         {"proceed", "blocked(Pick one.)", "blocked(Pick one.)", "blocked(Pick one.)", "proceed"}},
        {"a block beats a warning",
         {.transcriptFlags = 1, .copyBlock = "Too big."},
         false,
         {"blocked(Too big.)", "warn(1)", "warn(1)", "warn(1)", "blocked(Too big.)"}},
        {"prompt flags count only where the prompt leaves",
         {.transcriptFlags = 2, .promptFlags = 1},
         false,
         {"warn(3)", "warn(3)", "warn(2)", "warn(2)", "warn(3)"}},
        {"a flag in the prompt alone",
         {.promptFlags = 1},
         false,
         {"warn(1)", "warn(1)", "proceed", "proceed", "warn(1)"}},
        {"acknowledged goes ahead",
         {.transcriptFlags = 2, .promptFlags = 1},
         true,
         {"proceed", "proceed", "proceed", "proceed", "proceed"}},
        {"a file being prepared holds back exports alone",
         {.preparingFile = true, .transcriptFlags = 1},
         true,
         {"proceed", "proceed", "blocked(preparingFile)", "proceed", "proceed"}},
        {"a warning comes before the file being prepared",
         {.preparingFile = true, .transcriptFlags = 1},
         false,
         {"warn(1)", "warn(1)", "warn(1)", "warn(1)", "warn(1)"}},
    };
    for (const Case& c : cases)
        for (size_t i = 0; i < std::size(everyVerb); ++i)
            EXPECT_EQ(describe(c.gate.decide(everyVerb[i], c.acknowledged)), c.answers[i])
                << c.what << ", " << name(everyVerb[i]);
}

TEST(OutputGate, RequestsAreJudgedAsTheVerbOfTheSameName)
{
    EXPECT_EQ(Verb::of(PendingExport::copy()), Verb::copy());
    EXPECT_EQ(Verb::of(PendingExport::download()), Verb::download());
    EXPECT_EQ(Verb::of(PendingExport::exportFile(ExportFormat::xlsx)), Verb::exportFile(ExportFormat::xlsx));
    // The format takes part in a verb's equality, so two exports of different formats must differ.
    EXPECT_NE(Verb::of(PendingExport::exportFile(ExportFormat::xlsx)), Verb::exportFile(ExportFormat::csv));
}

}  // namespace
}  // namespace ostrel
