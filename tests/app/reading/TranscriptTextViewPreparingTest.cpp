#include "app/reading/TranscriptTextView.h"

#include "app/platform/MemoryClipboard.h"
#include "app/support/EventsUntil.h"
#include "app/support/ShownText.h"
#include "tools/sampledb/SampleText.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {
namespace {

// Raw lines from the sample generator's words and emoji, dense enough with emoji that making
// a screen of them ready takes several turns of the event loop.
std::shared_ptr<const SurfaceText> emojiText(int lines, const std::string& tag)
{
    sample::Rng rng(7);
    U16String text;
    for (int line = 0; line < lines; ++line) {
        std::string body = (line % 2 ? "9:41 Them: " : "9:42 Me: ") + tag;
        for (int w = 0; w < 6 + line % 17; ++w)
            body += " " + (w % 2 ? sample::emoji(rng) : sample::shortReply(rng));
        text += toUtf16(body) + u"\n";
    }
    return test::shownText(TranscriptMode::raw, text);
}

const QColor paper(250, 248, 244);

QImage rendered(TranscriptTextView& view)
{
    QImage shown(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(paper);
    view.viewport()->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    return shown;
}

bool blank(const QImage& image)
{
    QImage empty(image.size(), image.format());
    empty.fill(paper);
    return image == empty;
}

// A raw view on screen at 700 × 500, its first show done.
std::unique_ptr<TranscriptTextView> shownView(MemoryClipboard& clipboard)
{
    auto view = std::make_unique<TranscriptTextView>(TranscriptMode::raw, &clipboard);
    view->resize(700, 500);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

// Turns the event loop until the view has made its first screen ready, calling `each` before
// every turn while it has not.
void whilePreparing(TranscriptTextView& view, const std::function<void(int turn)>& each = {})
{
    for (int turn = 0; view.isPreparing(); ++turn) {
        ASSERT_LT(turn, 10000);
        if (each)
            each(turn);
        QCoreApplication::processEvents();
    }
}

// Whether every piece that meets the viewport is laid out, without laying any out.
bool screenLaidOut(const TranscriptTextView& view)
{
    const ParagraphIndex& index = view.paragraphs();
    const double top = view.scrollOffset() - view.topInset() - TranscriptTextView::verticalInset;
    const double bottom = top + view.viewport()->height();
    for (size_t piece = index.paragraphAtHeight(std::max(0.0, top)); piece < index.size() && index.top(piece) <= bottom; ++piece)
        if (!view.isLaidOut(piece))
            return false;
    return true;
}

// Whether the screen was all laid out when the view's first paint after its preparing came,
// before that paint laid out anything itself.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(TranscriptTextView& view) : view_(view) { view.viewport()->installEventFilter(this); }
    std::optional<bool> ready;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !view_.isPreparing() && !ready)
            ready = screenLaidOut(view_);
        return false;
    }

private:
    TranscriptTextView& view_;
};

// A text given is shown only once its whole first screen is laid out, wherever the view has
// gone meanwhile: given another text, scrolled, resized. Until then a paint shows nothing of it.
TEST(TranscriptTextViewPreparing, TheFirstScreenIsShownOnlyWhenAllOfItIsReady)
{
    const auto first = emojiText(400, "first");
    const auto second = emojiText(300, "second");
    struct Case {
        const char* name;
        std::function<void(TranscriptTextView&)> meanwhile;
        std::shared_ptr<const SurfaceText> shown;  // the text on screen in the end
        int width;
    };
    const Case cases[] = {
        {"left alone", [](TranscriptTextView&) {}, first, 700},
        {"given another text", [&](TranscriptTextView& view) { view.setText(second, "other"); }, second, 700},
        {"scrolled to the middle",
         [](TranscriptTextView& view) {
             view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
         },
         first, 700},
        {"resized", [](TranscriptTextView& view) { view.resize(420, 500); }, first, 420},
    };
    for (const Case& c : cases) {
        for (const int turnsBefore : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << " after " << turnsBefore << " turns");
            MemoryClipboard clipboard;
            const auto shown = shownView(clipboard);
            TranscriptTextView& view = *shown;
            view.setText(first, "k");
            ASSERT_TRUE(view.isPreparing());
            FirstPaint firstPaint(view);
            for (int turn = 0; turn < turnsBefore; ++turn)
                QCoreApplication::processEvents();
            c.meanwhile(view);
            whilePreparing(view, [&](int turn) {
                ASSERT_TRUE(blank(rendered(view))) << "a half-ready screen is painted, at turn " << turn;
            });
            EXPECT_EQ(view.text(), c.shown);
            EXPECT_EQ(view.width(), c.width);
            test::processEventsUntil([&] { return firstPaint.ready.has_value(); });
            ASSERT_TRUE(firstPaint.ready.has_value()) << "shown once ready";
            EXPECT_TRUE(*firstPaint.ready) << "the whole screen is ready when first shown";
            EXPECT_FALSE(blank(rendered(view)));
        }
    }
}

// A text given while another is on screen leaves that screen as it is until the new one is
// ready: never a blank page between two texts, nor a half-made one.
TEST(TranscriptTextViewPreparing, TheScreenBeforeStaysUntilTheNewOneIsReady)
{
    const auto first = emojiText(400, "first");
    const auto second = emojiText(300, "second");
    for (const bool sameKey : {false, true}) {
        SCOPED_TRACE(sameKey ? "the same key (an edit in place)" : "another key");
        MemoryClipboard clipboard;
        const auto shown = shownView(clipboard);
        TranscriptTextView& view = *shown;
        view.setText(first, "k");
        whilePreparing(view);
        QCoreApplication::processEvents();
        const QImage before = rendered(view);
        ASSERT_FALSE(blank(before));

        view.setText(second, sameKey ? "k" : "other");
        ASSERT_TRUE(view.isPreparing());
        whilePreparing(view, [&](int turn) {
            ASSERT_TRUE(rendered(view) == before) << "the screen before is not kept, at turn " << turn;
        });
        QCoreApplication::processEvents();
        const QImage after = rendered(view);
        EXPECT_FALSE(blank(after));
        EXPECT_FALSE(after == before);
    }
}

}  // namespace
}  // namespace ostrel
