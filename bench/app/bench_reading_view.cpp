// The reading view opening and scrolling the largest conversation (bench/ReadingPayload.h,
// 9.5 million units) and a single 5 MB message without line breaks, offscreen. It prints,
// for each: the open (from the text given to it installed and painted, and the longest the
// GUI thread was held meanwhile), the worst lateness of a 5 ms
// heartbeat on the GUI thread while the view measures the rest, and the times of 240 scroll
// frames (three lines a frame, a page every twentieth, down then up; each a scroll and a
// synchronous repaint) taken while measuring goes on. Targets: on screen within 100 ms of
// the document, no heartbeat late by 50 ms, every frame under 16 ms. The heartbeat runs with
// the view in the middle of the text; meanwhile it counts the scroll bar's paints while the
// heights arrive, and afterwards times one paint of it
// (BENCH_PLAIN_SCROLLBAR=1 gives the view Qt's own scroll bar, for comparison). A conversation
// of emoji-dense messages is scrolled the same way: every piece that comes into view is laid
// out in its frame, and each colour glyph is decoded for it. The swap cases give the view in
// the middle of the largest conversation its next version (every flagged item redacted, as
// Redact All does) and print how long setText held the GUI thread, when the new text was
// first painted, and the worst heartbeat lateness from the new text given until a second later.
// The resize cases narrow the view in the middle of the largest conversation ten times.

#include "app/platform/MemoryClipboard.h"
#include "app/reading/TranscriptTextView.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/style/ColorScheme.h"
#include "bench/Heartbeat.h"
#include "bench/ReadingPayload.h"
#include "tools/sampledb/SampleText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace ostrel;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

// Runs the event loop for `seconds` with a heartbeat; the worst lateness of its beats.
double heartbeat(double seconds)
{
    bench::Heartbeat beat(5);
    beat.start();
    // The beat itself wakes each wait (the time-limited processEvents would spin instead).
    while (beat.now() < seconds * 1000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return beat.worst();
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    size_t paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The cases to run: those whose name contains the program's second argument, when given.
const char* only = nullptr;

void measure(const char* name, TranscriptMode mode, const std::shared_ptr<const SurfaceText>& text, double window)
{
    if (only != nullptr && std::strstr(name, only) == nullptr)
        return;
    MemoryClipboard clipboard;
    // The view stands on a page that fills its background, as in the application: the window
    // has been painted before a transcript opens in it.
    QWidget page;
    page.setAutoFillBackground(true);
    TranscriptTextView view(mode, &clipboard, &page);
    if (qEnvironmentVariableIntValue("BENCH_PLAIN_SCROLLBAR") == 1)
        view.setVerticalScrollBar(new QScrollBar(Qt::Vertical));
    page.resize(1100, 800);
    view.resize(1100, 800);
    page.show();
    QApplication::processEvents();

    bench::Heartbeat openBeat(5);
    openBeat.start();
    QElapsedTimer open;
    open.start();
    view.setText(text, "bench");
    // A long text is indexed on another thread and comes in through the event loop.
    while (view.text() != text)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double installed = static_cast<double>(open.nsecsElapsed()) / 1e6;
    // The first screen is made ready in slices between the event loop's other work.
    while (view.isPreparing())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view.viewport()->repaint();
    const double opened = static_cast<double>(open.nsecsElapsed()) / 1e6;
    // The next beat tells how long the open held the GUI thread at most.
    while (static_cast<double>(open.elapsed()) < opened + 10)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    openBeat.stop();
    if (qEnvironmentVariableIntValue("BENCH_OPEN_ONLY") == 1) {
        // Only the open, for a profile of it.
        std::printf("%-22s open %7.1f ms (text installed %5.1f, GUI thread held %5.1f ms at most)\n", name, opened,
                    installed, openBeat.worst());
        std::fflush(stdout);
        return;
    }

    // Scrolling right away, while the heights are still being measured.
    std::vector<double> frames;
    QScrollBar* bar = view.verticalScrollBar();
    for (int frame = 0; frame < 240; ++frame) {
        const int step = frame % 20 == 19 ? bar->pageStep() : 3 * bar->singleStep();
        QElapsedTimer one;
        one.start();
        bar->setValue(bar->value() + (frame < 120 ? step : -step));
        view.viewport()->repaint();
        frames.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
    }
    // The reader rests in the middle of the text while the remaining heights arrive, where
    // they move the thumb (at the top the shortest thumb stands still whatever the range).
    bar->setValue(bar->maximum() / 2);
    view.viewport()->repaint();
    QApplication::processEvents();
    PaintCounter barPaints(bar);
    const double late = heartbeat(window);
    const size_t paintsWhileMeasuring = barPaints.paints;
    std::vector<double> barFrames;
    for (int paint = 0; paint < 200; ++paint) {
        QElapsedTimer one;
        one.start();
        bar->repaint();
        barFrames.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
    }
    // Heights not measured when the window closed.
    size_t pieces = 0;
    size_t inexact = 0;
#if __has_include("app/reading/ParagraphMeasurer.h")
    pieces = view.paragraphs().size();
    for (size_t i = 0; i < pieces; ++i)
        inexact += view.paragraphs().isExact(i) ? 0 : 1;
#endif
    std::printf("%-22s open %7.1f ms (text installed %5.1f, GUI thread held %5.1f ms at most) | frames median %5.2f p95 %5.2f worst %6.2f ms, %3zu of %zu >= 16 ms | "
                "worst heartbeat lateness %6.1f ms over %.0f s | pieces %zu, unmeasured %zu | "
                "scroll bar: %zu paints while measuring, one paint median %.3f worst %.3f ms\n",
                name, opened, installed, openBeat.worst(), percentile(frames, 0.5), percentile(frames, 0.95), percentile(frames, 1.0),
                static_cast<size_t>(std::count_if(frames.begin(), frames.end(), [](double f) { return f >= 16; })),
                frames.size(), late, window, pieces, inexact, paintsWhileMeasuring, percentile(barFrames, 0.5),
                percentile(barFrames, 1.0));
    std::fflush(stdout);
}

// Shows `text` in the view, scrolled to its middle, and lets its heights be measured for
// `window` seconds, as a reader who has settled in the middle of a page.
void restInTheMiddle(TranscriptTextView& view, const std::shared_ptr<const SurfaceText>& text, double window)
{
    view.resize(1100, 800);
    view.show();
    QApplication::processEvents();
    view.setText(text, "bench");
    // A long text is indexed on another thread and comes in through the event loop.
    while (view.text() != text)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view.viewport()->repaint();
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    view.viewport()->repaint();
    heartbeat(window);
}

// Gives the view, resting in the middle of `first`, the next version `second` of the same page.
void swap(const char* name, TranscriptMode mode, const std::shared_ptr<const SurfaceText>& first,
          const std::shared_ptr<const SurfaceText>& second, double window)
{
    if (only != nullptr && std::strstr(name, only) == nullptr)
        return;
    MemoryClipboard clipboard;
    TranscriptTextView view(mode, &clipboard);
    // The heights measured meanwhile are what an edit in place carries over.
    restInTheMiddle(view, first, window);

    // The new version comes from the event loop, as the model's publication does.
    bench::Heartbeat beat(5);
    QElapsedTimer clock;
    double given = -1;
    double call = 0;
    double painted = -1;
    struct FirstPaint : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && onPaint)
                onPaint();
            return false;
        }
    } paints;
    paints.onPaint = [&] {
        if (painted < 0 && given >= 0 && view.text() == second)
            painted = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    };
    view.viewport()->installEventFilter(&paints);
    beat.start();
    clock.start();
    QTimer::singleShot(20, [&] {
        given = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        view.setText(second, "bench");
        call = static_cast<double>(clock.nsecsElapsed()) / 1e6 - given;
    });
    while (clock.elapsed() < 1020 || painted < 0) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (clock.elapsed() > 20'000) {
            std::fprintf(stderr, "bench: %s: the new text was not painted within 20 s\n", name);
            std::exit(1);
        }
    }
    std::printf("%-22s setText %6.1f ms | new text painted %6.1f ms after it was given | "
                "worst heartbeat lateness %6.1f ms over 1 s\n",
                name, call, painted - given, beat.worst());
    std::fflush(stdout);
}

// Narrows the view resting in the middle of `text` (a window being resized) and prints how
// long the resize and the paint after it held the GUI thread.
void narrow(const char* name, TranscriptMode mode, const std::shared_ptr<const SurfaceText>& text, double window)
{
    if (only != nullptr && std::strstr(name, only) == nullptr)
        return;
    MemoryClipboard clipboard;
    TranscriptTextView view(mode, &clipboard);
    restInTheMiddle(view, text, window);
    std::vector<double> steps;
    bench::Heartbeat beat(5);
    beat.start();
    for (int step = 1; step <= 10; ++step) {
        QElapsedTimer one;
        one.start();
        view.resize(760 - 20 * step, 800);
        QApplication::sendPostedEvents();
        view.viewport()->repaint();
        steps.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 50)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::printf("%-22s a resize and its paint median %6.1f worst %6.1f ms | worst heartbeat lateness %6.1f ms\n",
                name, percentile(steps, 0.5), percentile(steps, 1.0), beat.worst());
    std::fflush(stdout);
}

// The payload with every flagged item redacted, its units replaced by a token.
bench::ReadingPayload redactedAll(const bench::ReadingPayload& payload)
{
    bench::ReadingPayload out;
    const U16String token = u"[redacted]";
    int64_t from = 0;
    int64_t shift = 0;
    std::vector<Transcript::RedactedMark> added;
    // Items in text already redacted stay as they are.
    std::vector<Transcript::HighlightMark> flaggedAlone;
    for (const Transcript::HighlightMark& flagged : payload.flagged) {
        const bool inside = std::any_of(payload.redacted.begin(), payload.redacted.end(), [&](const auto& mark) {
            return mark.outputRange.location <= flagged.outputRange.location &&
                   flagged.outputRange.location < mark.outputRange.end();
        });
        if (!inside)
            flaggedAlone.push_back(flagged);
    }
    for (const Transcript::HighlightMark& flagged : flaggedAlone) {
        const int64_t at = flagged.outputRange.location;
        out.text.append(payload.text, static_cast<size_t>(from), static_cast<size_t>(at - from));
        out.text += token;
        added.push_back({{at + shift, static_cast<int64_t>(token.size())}, Redaction{"all", std::nullopt}});
        shift += static_cast<int64_t>(token.size()) - flagged.outputRange.length;
        from = at + flagged.outputRange.length;
    }
    out.text.append(payload.text, static_cast<size_t>(from), U16String::npos);
    // The marks already there move with the text before them.
    size_t next = 0;
    int64_t moved = 0;
    for (const Transcript::RedactedMark& mark : payload.redacted) {
        while (next < flaggedAlone.size() && flaggedAlone[next].outputRange.location < mark.outputRange.location) {
            moved += static_cast<int64_t>(token.size()) - flaggedAlone[next].outputRange.length;
            ++next;
        }
        Transcript::RedactedMark shifted = mark;
        shifted.outputRange.location += moved;
        out.redacted.push_back(shifted);
    }
    out.redacted.insert(out.redacted.end(), added.begin(), added.end());
    std::sort(out.redacted.begin(), out.redacted.end(),
              [](const auto& a, const auto& b) { return a.outputRange.location < b.outputRange.location; });
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    setSystemColorScheme(ColorScheme::light);
    const double window = argc > 1 ? std::atof(argv[1]) : 20;
    only = argc > 2 ? argv[2] : nullptr;

    const bench::ReadingPayload& largest = bench::largestConversation();
    const auto colored = std::make_shared<const ColoredTranscript>(
        TranscriptColorizer::colorize(largest.text, largest.redacted, largest.flagged), nullptr, std::nullopt);
    const auto reading =
        ReadingBuilder::build(colored, static_cast<int64_t>(largest.text.size()), u"Ann Lee", u"", u"Ann", {}, 6);
    measure("largest, reading", TranscriptMode::reading, reading, window);
    measure("largest, raw", TranscriptMode::raw, colored, window);

    const bench::ReadingPayload all = redactedAll(largest);
    const auto allColored = std::make_shared<const ColoredTranscript>(
        TranscriptColorizer::colorize(all.text, all.redacted, {}), nullptr, std::nullopt);
    const auto allReading =
        ReadingBuilder::build(allColored, static_cast<int64_t>(all.text.size()), u"Ann Lee", u"", u"Ann", {}, 6);
    swap("largest, reading, swap", TranscriptMode::reading, reading, allReading, window);
    swap("largest, raw, swap", TranscriptMode::raw, colored, allColored, window);
    narrow("largest, reading, resize", TranscriptMode::reading, reading, window);
    narrow("largest, raw, resize", TranscriptMode::raw, colored, window);

    U16String line = u"## 2024-06-01 (Sat)\n9:41 Them: ";
    while (line.size() < 5'000'000)
        line += u"lorem ipsum 😂 dolor sit amet ";
    line += u"\n";
    const auto hugeColored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(line, {}, {}),
                                                                       nullptr, std::nullopt);
    const auto hugeReading =
        ReadingBuilder::build(hugeColored, static_cast<int64_t>(line.size()), u"Ann Lee", u"", u"Ann", {}, 6);
    measure("5 MB line, reading", TranscriptMode::reading, hugeReading, window);
    measure("5 MB line, raw", TranscriptMode::raw, hugeColored, window);

    // Emoji-dense messages from the sample generator's words: every other word a colour emoji
    // (skin tones, joined sequences and flags among them), so a page shows many different ones.
    sample::Rng rng(25);
    U16String dense;
    for (int line = 0; line < 30'000; ++line) {
        if (line % 60 == 0)
            dense += u"## 2024-06-01 (Sat)\n";
        std::string body = line % 2 ? "9:41 Them:" : "9:42 Me:";
        const int count = 4 + static_cast<int>(rng.next() % 24);
        for (int w = 0; w < count; ++w)
            body += " " + (w % 2 ? sample::emoji(rng) : sample::shortReply(rng));
        dense += toUtf16(body) + u"\n";
    }
    const auto denseColored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(dense, {}, {}),
                                                                        nullptr, std::nullopt);
    const auto denseReading =
        ReadingBuilder::build(denseColored, static_cast<int64_t>(dense.size()), u"Ann Lee", u"", u"Ann", {}, 6);
    measure("emoji, reading", TranscriptMode::reading, denseReading, window);
    measure("emoji, raw", TranscriptMode::raw, denseColored, window);
    return 0;
}
