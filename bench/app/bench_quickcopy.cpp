// The Quick Copy panel over a home of 1,000,000 messages (seed 1, kept as bench-1m.db and
// .vcf) on the offscreen platform, with a 10 ms heartbeat on the GUI thread throughout:
//   - the hot key's trigger to the panel painted (ten showings, the first one building the
//     panel; the X key grab and its event are not part of it) (target: under 100 ms);
//   - the largest conversation's name typed into the search a key every 120 ms: each key's
//     handling on the GUI thread (target: under 16 ms) and the time to its hits listed;
//   - Return on that conversation: everything of it is too long to paste, so the panel's
//     answer is the hand-off to the main window once the model has measured it; with the
//     last month chosen, the text on the clipboard (target: 1.5 s plus one 40 ms poll),
//     and the panel gone after it;
//   - the heartbeat's worst lateness over all of it (target: never over 50 ms).

#include "app/quickcopy/QuickCopyController.h"
#include "app/quickcopy/QuickCopyFlow.h"
#include "app/quickcopy/QuickCopyPhase.h"
#include "app/quickcopy/QuickCopyView.h"
#include "app/page/SearchTextField.h"
#include "app/style/ColorScheme.h"

#include "ostrelkit/fit/DatePreset.h"
#include "bench/Heartbeat.h"
#include "bench/app/BenchHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

using namespace ostrel;

namespace {

// The time of the view's first paint after `armed`.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget& view, const QElapsedTimer& clock) : clock_(clock) { view.installEventFilter(this); }
    void arm() { paintedAt = -1; }
    double paintedAt = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintedAt < 0)
            paintedAt = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& clock_;
};

double now(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void pause(int ms)
{
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void sendKey(QWidget& to, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&to, &release);
}

void quickCopy(const bench::SampleFiles& files)
{
    bench::BenchHome home(files, "bench-quickcopy");
    AppModel& model = *home.model;
    const auto& conversations = model.conversations();
    const Conversation& largest = *std::max_element(
        conversations.begin(), conversations.end(),
        [](const Conversation& a, const Conversation& b) { return a.messageCount < b.messageCount; });
    std::printf("%zu conversations; the largest: %s, %lld messages\n", conversations.size(),
                largest.displayName.c_str(), static_cast<long long>(largest.messageCount));
    // The main window shows another conversation.
    for (const Conversation& conversation : conversations)
        if (conversation.id != largest.id) {
            model.select(conversation.id);
            break;
        }
    bench::runUntil([&] { return model.detail().is(PageDetail::Kind::loaded); });

    QuickCopyController controller({.model = model, .scheduler = home.scheduler, .makeHotKey = {}});
    bool handedOff = false;
    controller.configure([&handedOff]() -> QWidget* {
        handedOff = true;
        return nullptr;
    });

    QElapsedTimer clock;
    clock.start();
    bench::Heartbeat heartbeat;
    heartbeat.start();

    // Showings.
    std::vector<double> shown;
    std::unique_ptr<PaintWatch> watch;
    for (int showing = 0; showing < 10; ++showing) {
        const double start = now(clock);
        controller.trigger();
        if (!watch)
            watch = std::make_unique<PaintWatch>(*controller.view(), clock);
        watch->arm();
        bench::runUntil([&] { return watch->paintedAt >= 0; }, "the panel's paint");
        shown.push_back(watch->paintedAt - start);
        pause(300);
        controller.panel()->hide();
        pause(300);
    }
    std::printf("hot key to painted panel: first %.1f ms, median of the next nine %.1f ms, worst %.1f ms "
                "(target under 100 ms)\n",
                shown.front(), median({shown.begin() + 1, shown.end()}),
                *std::max_element(shown.begin() + 1, shown.end()));
    const double worstShowing = heartbeat.worst();

    // A conversation's name typed, then Return: what the panel does with it and when.
    QuickCopyFlow& flow = *controller.flow();
    double worstTyping = 0;
    double worstCopy = 0;
    // `copies`: whether the answer named is the text on the clipboard, else the hand-off.
    const auto copyOf = [&](const Conversation& conversation, DatePreset preset, bool copies) {
        controller.trigger();
        bench::runUntil([&] { return controller.isShown(); });
        flow.choosePreset(preset);
        pause(200);
        heartbeat.reset();
        SearchTextField& field = *controller.view()->searchField();
        field.setFocus();
        const QString name = QString::fromStdString(conversation.displayName);
        std::vector<double> keys;
        std::vector<double> listed;
        for (const QChar key : name) {
            const double start = now(clock);
            sendKey(field, 0, QString(key));
            keys.push_back(now(clock) - start);
            const std::string typed = field.text().toStdString();
            bench::runUntil([&] { return flow.debounced() == typed; }, "the typed name's hits");
            listed.push_back(now(clock) - start);
            pause(std::max(0, 120 - static_cast<int>(now(clock) - start)));
        }
        std::printf("\"%s\" typed: a key's handling median %.2f ms, worst %.2f ms (target under 16 ms); hits "
                    "listed median %.1f ms, worst %.1f ms after the key; heartbeat worst %.1f ms\n",
                    name.toUtf8().constData(), median(keys), *std::max_element(keys.begin(), keys.end()),
                    median(listed), *std::max_element(listed.begin(), listed.end()), heartbeat.worst());
        worstTyping = std::max(worstTyping, heartbeat.worst());
        if (flow.hits().empty() || flow.hits().front().id != conversation.id)
            std::printf("  (the first hit is %s)\n",
                        flow.hits().empty() ? "nothing" : flow.hits().front().conversation.displayName.c_str());
        const bool selected = model.selectedID() == conversation.id;

        // Return; a history with flagged items asks first, and Return again redacts them
        // and copies.
        home.clipboard.writeText("");
        handedOff = false;
        heartbeat.reset();
        const double returned = now(clock);
        sendKey(field, Qt::Key_Return, QStringLiteral("\r"));
        const auto copiedText = [&] {
            const auto text = home.clipboard.readText();
            return text && !text->empty();
        };
        bench::runUntil([&] { return flow.phase() != QuickCopyPhase::working; }, "the panel's answer to Return");
        const double decided = now(clock) - returned;
        const char* outcome = copiedText()                              ? "copied"
                              : flow.phase() == QuickCopyPhase::flagged ? "flagged items asked about"
                              : handedOff                               ? "handed to the main window"
                              : flow.phase() == QuickCopyPhase::notReady ? "not ready"
                                                                        : "nothing";
        std::printf("  Return (already the model's: %s) to the panel's answer: %.0f ms, %s\n", selected ? "yes" : "no",
                    decided, outcome);
        if (const auto reason = model.copyBlockReason())
            std::printf("  (%s)\n", reason->c_str());
        const bool answered = copies ? copiedText() || flow.phase() == QuickCopyPhase::flagged : handedOff;
        if (!answered) {
            std::fprintf(stderr, "bench: Return did not %s\n", copies ? "copy" : "hand off to the main window");
            std::exit(1);
        }
        if (flow.phase() == QuickCopyPhase::flagged) {
            const double again = now(clock);
            sendKey(field, Qt::Key_Return, QStringLiteral("\r"));
            bench::runUntil(copiedText, "the text on the clipboard after Return again");
            std::printf("  Return again (redact and copy) to clipboard: %.0f ms\n", now(clock) - again);
        }
        if (copiedText()) {
            bench::runUntil([&] { return !controller.isShown(); }, "the panel gone after the copy");
            std::printf("  %.1f kB of text on the clipboard; the panel gone %.0f ms after Return\n",
                        static_cast<double>(home.clipboard.readText()->size()) / 1e3, now(clock) - returned);
        }
        pause(500);
        std::printf("  heartbeat worst from Return on: %.1f ms\n", heartbeat.worst());
        worstCopy = std::max(worstCopy, heartbeat.worst());
        if (controller.isShown())
            controller.panel()->hide();
        pause(300);
    };
    // All of it is too long to paste: the panel hands it to the main window once measured.
    std::printf("the largest, everything:\n");
    copyOf(largest, DatePreset::all, false);
    std::printf("the largest, last month:\n");
    copyOf(largest, DatePreset::thirtyDays, true);
    std::printf("heartbeat worst: showings %.1f ms, typing %.1f ms, copy %.1f ms (target under 50 ms)\n",
                worstShowing, worstTyping, worstCopy);
    heartbeat.stop();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    bench::inChild([] { bench::millionMessageSample("bench-1m"); });
    QApplication application(argc, argv);
    setSystemColorScheme(ColorScheme::light);
    quickCopy(bench::millionMessageSample("bench-1m"));
    return 0;
}
