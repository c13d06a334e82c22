/*
 * Checks the transcript file that the user can drag out of the app: when it is offered, which hint
 * and tooltip go with it, and how it is named. The fixture puts a ready model into the state after
 * a finished render, and each row of the first test disturbs that state in one way. The naming
 * test needs only the selected title and the setting that hides speakers.
 */
#include "app/model/DragOutFile.h"

#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class DragOutFileTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so without this check
        // settle() could run on a model that was never made ready.
        if (HasFatalFailure())
            return;
        settle();
    }
    // The payload as a finished render leaves it.
    void settle()
    {
        model->setIsRenderingTranscript(false);
        // The settled row expects a ready tile with this null result, so null has to count as
        // nothing flagged.
        model->setRenderedResult(nullptr);
        model->setMeter(TokenMeter{.tokens = 40, .window = 1000, .targetLabel = "ChatGPT", .messageCount = 12});
        model->setRenderedTranscript("The transcript.\n");
        // Differs from the rendered transcript by the prompt at its end, which lets the test tell
        // which of the two texts went into the file.
        model->setPayloadText("The transcript.\n\nThe prompt.");
    }

};

TEST_F(DragOutFileTest, TheTileOffersTheTranscriptOnlyWhenReady)
{
    struct Case {
        const char* name;
        std::function<void(AppModel&)> arrange;
        bool ready;
        std::string hint;
    };
    // The hint and readiness are separate: with no meter the tile is not ready, yet its hint is
    // still the usual invitation to drag. In the last row 5,000 tokens against a window of 1,000
    // leave the tile ready.
    const std::vector<Case> cases{
        {"settled", [](AppModel&) {}, true, "Drag it into your AI's chat."},
        {"flagged",
         [](AppModel& m) {
             Transcript::RenderResultBuilder builder;
             builder.addHighlightMark({});
             m.setRenderedResult(std::make_shared<const Transcript::RenderResult>(builder.finish()));
         },
         false, "Review the flagged items first."},
        {"rendering", [](AppModel& m) { m.setIsRenderingTranscript(true); }, false, "Updating the transcript."},
        {"nothing to save", [](AppModel& m) { m.setMeter(std::nullopt); }, false, "Drag it into your AI's chat."},
        // The copy limit plays no part: a file is never too big to drag.
        {"too big to paste",
         [](AppModel& m) { m.setMeter(TokenMeter{.tokens = 5000, .window = 1000, .messageCount = 12}); }, true,
         "Drag it into your AI's chat."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one model, so it is reset each time; otherwise the flagged result would
        // still block the rows after it.
        settle();
        c.arrange(*model);
        EXPECT_EQ(DragOutFile::ready(*model), c.ready);
        EXPECT_EQ(DragOutFile::hint(*model), c.hint);
        EXPECT_EQ(DragOutFile::tooltip(*model), c.ready ? "Drag this file into ChatGPT, Claude, or Gemini" : c.hint);
        const std::optional<TranscriptFile> payload = DragOutFile::payload(*model);
        EXPECT_EQ(payload.has_value(), c.ready) << "an unready tile offers no file, not an empty one";
        if (payload) {
            EXPECT_EQ(payload->text, "The transcript.\n") << "the transcript, never the prompt";
            EXPECT_EQ(payload->name, DragOutFile::fileName(*model));
        }
    }
}

TEST_F(DragOutFileTest, TheFileNameIsTheSafeTitleWithinTwoHundredFiftyFiveBytes)
{
    const std::string e = "\u00e9";  // two bytes
    struct Case {
        std::string title;
        std::string name;
    };
    // The colon and the slash each become a hyphen, and a title of blanks falls back to
    // "Conversation". The suffix " (Ostrel).txt" takes 13 bytes, which leaves 242 of 255, or 121
    // letters of two bytes; 121 * 2 + 13 is exactly 255.
    const std::vector<Case> cases{
        {"Book Club: 2024/25", "Book Club- 2024-25 (Ostrel).txt"},
        {"  ", "Conversation (Ostrel).txt"},
        // 300 two-byte letters: cut to the 121 whole letters that fit before the suffix.
        {[&] {
             std::string title;
             for (int i = 0; i < 300; ++i)
                 title += e;
             return title;
         }(),
         [&] {
             std::string name;
             for (int i = 0; i < 121; ++i)
                 name += e;
             return name + " (Ostrel).txt";
         }()},
    };
    for (const Case& c : cases) {
        model->setSelectedTitle(c.title);
        const std::string name = DragOutFile::fileName(*model);
        EXPECT_EQ(name, c.name);
        // size() counts bytes, not letters, and the limit is in bytes.
        EXPECT_LE(name.size(), 255u);
    }
    model->setSelectedTitle("Book Club");
    EXPECT_EQ(DragOutFile::accessibleLabel(*model), "Transcript file, Book Club (Ostrel).txt");
    // The title is still "Book Club" here, so this shows that hiding the speakers also keeps the
    // title out of the file name.
    model->setAnonymizeSpeakers(true);
    EXPECT_EQ(DragOutFile::fileName(*model), model->selectedIsGroup() ? "Group chat (Ostrel).txt"
                                                                      : "Conversation (Ostrel).txt");
}

}  // namespace
}  // namespace ostrel::test
