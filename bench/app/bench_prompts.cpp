// Prompt editing on the offscreen platform:
//   - a keystroke and its Backspace in a field one character short of the 4,000 limit: the
//     cap, the edit and the write-back of the text, for one unbreakable word (argument 0),
//     prose in one paragraph (1), prose in paragraphs (2), paragraphs that mix words with
//     long unbreakable runs (3 to 6) and other scripts (7 to 10, see `fieldText`). Target:
//     under 2 ms each.
//   - the same keystroke with the field drawn after each edit, as the user sees it: the
//     cap, the edit, the layout, the write-back and the paint.
//   - the same keystroke in the composer, where the change goes to the model's draft and
//     comes back to the field, the count and the buttons; the counter `write_back_us` is the
//     part of a keystroke spent from the field handing its text over to the composer shown
//     again.
//   - the cap's decision on a keystroke at the end of each text (`BM_CapOfAKeystroke`).
//   - the cap's decision on a paste of 4,000 characters and of 10 MB into a field of 3,990:
//     the work is bounded by the allowance, so both cost the same.
//   - a keystroke in the Prompts editor with 100 saved prompts of 4,000 characters, each
//     change saved to disk with fsync, by the typing thread (argument 0) or by the bank's
//     writer thread as the application does (argument 1). Target: under 50 ms, the longest
//     the GUI thread may be kept busy.

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "app/prompts/PromptCap.h"
#include "app/prompts/PromptComposer.h"
#include "app/prompts/PromptField.h"
#include "app/prompts/PromptsSettingsState.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptDraft.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using namespace ostrel;

// The field's text one character (grapheme cluster) short of the limit, in one paragraph
// unless said otherwise:
//   0  one word with no place to break a line
//   1  prose
//   2  the same prose in paragraphs of about 400 characters
//   3  "Explain: " and one unbreakable run to the end
//   4  prose, an unbreakable run of 2,000 letters, prose again
//   5  prose and runs of 600 letters in turn
//   6  a sentence, then a long web address with no place to break
//   7  ideographs without spaces (a place to break between any two)
//   8  "Explain: " and one unbreakable run of letters with a combining accent
//   9  words, then a run of emoji families (each several code points joined)
//   10 Arabic words, then one unbreakable Arabic run
QString fieldText(int64_t kind)
{
    const auto prose = [](qsizetype size) {
        static const char* const words[] = {"summarise", "the", "conversation", "and", "list", "what",
                                            "we", "agreed", "on", "for", "dinner", "on", "Friday"};
        QString text;
        for (size_t i = 0; text.size() < size; ++i)
            text += QLatin1String(words[i % std::size(words)]) + QLatin1Char(' ');
        text.truncate(size);
        return text;
    };
    const auto run = [](qsizetype size) { return QString(size, QLatin1Char('a')); };
    QString text;
    switch (kind) {
    case 0:
        return run(3999);
    case 1:
    case 2:
        text = prose(3999);
        if (kind == 2)
            for (qsizetype at = 400; at < text.size(); at += 400)
                text[at] = QLatin1Char('\n');
        return text;
    case 3:
        text = QStringLiteral("Explain: ");
        return text + run(3999 - text.size());
    case 4:
        text = prose(1000) + QLatin1Char(' ') + run(2000) + QLatin1Char(' ');
        return text + prose(3999 - text.size());
    case 5:
        while (text.size() < 3999)
            text += prose(300) + QLatin1Char(' ') + run(600) + QLatin1Char(' ');
        text.truncate(3999);
        return text;
    case 6:
        text = QStringLiteral("Can you tell me what this page says? https://example.org/");
        return text + run(3999 - text.size());
    case 7:
        return QStringLiteral("我们周五晚上一起吃饭，谁带什么菜？请把大家说好的事情总结一下。").repeated(200).left(3999);
    case 8:
        text = QStringLiteral("Explain: ");
        return text + QStringLiteral("a\u0301").repeated(3999 - text.size());
    case 9:
        text = QStringLiteral("Summarise these: ");
        return text + QStringLiteral("👨‍👩‍👧").repeated(3999 - text.size());
    default:
        text = QStringLiteral("لخص ما اتفقنا عليه لعشاء يوم الجمعة ").repeated(30);
        return text + QString(3999 - text.size(), QChar(0x0628));
    }
}

// A keystroke and its Backspace at the end of the field's text, the field's viewport drawn
// after each when `drawn`.
void fieldKeystrokes(benchmark::State& state, bool drawn)
{
    PromptField field(QStringLiteral("Prompt"));
    // The composer's field: its width less the padding on both sides, and its height.
    field.resize(PromptComposer::width - 2 * 16, 128);
    field.beep = [] {};
    QString bound;
    field.onTextEdited = [&](const QString& text) { bound = text; };
    field.setText(fieldText(state.range(0)));
    field.moveCursor(QTextCursor::End);
    field.show();
    const auto draw = [&] {
        if (drawn)
            field.viewport()->repaint();
    };
    draw();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    for (auto _ : state) {
        QApplication::sendEvent(&field, &letter);
        draw();
        QApplication::sendEvent(&field, &back);
        draw();
        benchmark::DoNotOptimize(bound.size());
    }
    state.counters["edits"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FieldKeystrokeAtTheLimit(benchmark::State& state) { fieldKeystrokes(state, false); }
BENCHMARK(BM_FieldKeystrokeAtTheLimit)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

// The keystroke and its Backspace as the user sees them: the field's viewport is drawn after
// each, onto the offscreen platform's backing store.
void BM_FieldKeystrokeDrawnAtTheLimit(benchmark::State& state) { fieldKeystrokes(state, true); }
BENCHMARK(BM_FieldKeystrokeDrawnAtTheLimit)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

// The cap's decision on a keystroke at the end of the field's text, counting the text.
void BM_CapOfAKeystroke(benchmark::State& state)
{
    const QString current = fieldText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PromptCap::decide(current, current.size(), 0, u"b"));
}
BENCHMARK(BM_CapOfAKeystroke)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

void BM_CapOfAPaste(benchmark::State& state)
{
    const QString current(3990, QLatin1Char('a'));
    const QString pasted(state.range(0), QLatin1Char('x'));
    for (auto _ : state)
        benchmark::DoNotOptimize(PromptCap::decide(current, current.size(), 0, pasted));
}
BENCHMARK(BM_CapOfAPaste)->Arg(4000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// An application model over an empty home in a temporary folder, its saved prompts in
// `bank`, with the Settings window's undo stack.
struct PromptsHome {
    explicit PromptsHome(PromptBank::Writing writing = PromptBank::Writing::onWriterThread)
        : bank{PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json"),
               WallClock::system(), writing},
          scheduler(&timers, pools), model(setup())
    {
    }

    AppModel::Setup setup()
    {
        AppModel::Setup made{settings, redactions, scheduler, pools};
        made.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        made.promptBank = &bank;
        made.chatDB = std::filesystem::path(folder.path().toStdString()) / "chat.db";
        made.contactsFile = std::filesystem::path(folder.path().toStdString()) / "contacts.vcf";
        made.settingsUndoStack = &undo;
        return made;
    }

    QTemporaryDir folder;
    MemorySettings settings;
    RedactionStore redactions{settings, RedactionSecret{[] { return FingerprintKey::random(); }}};
    PromptBank bank;
    Pools pools;
    QObject timers;
    TimerScheduler scheduler;
    QUndoStack undo;
    AppModel model;
};

// The same keystroke in the composer as the application shows it: the field's change goes
// to the model's draft, and the composer shows the draft back (field, count, buttons).
void BM_ComposerKeystrokeAtTheLimit(benchmark::State& state)
{
    PromptsHome home;
    home.model.setComposerDraft(PromptDraft{fieldText(state.range(0)).toStdString()});
    PromptComposer composer(home.model);
    composer.show();
    QApplication::processEvents();
    PromptField& field = *composer.field();
    field.beep = [] {};
    field.moveCursor(QTextCursor::End);
    // The write-back timed from the field's hand-over to the composer shown again.
    const std::function<void(const QString&)> handOver = field.onTextEdited;
    std::chrono::steady_clock::duration writingBack{};
    field.onTextEdited = [&](const QString& text) {
        const auto started = std::chrono::steady_clock::now();
        handOver(text);
        writingBack += std::chrono::steady_clock::now() - started;
    };
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    for (auto _ : state) {
        QApplication::sendEvent(&field, &letter);
        QApplication::sendEvent(&field, &back);
        benchmark::DoNotOptimize(home.model.composerDraft().text.size());
    }
    state.counters["edits"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["write_back_us"] =
        std::chrono::duration<double, std::micro>(writingBack).count() / (2.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ComposerKeystrokeAtTheLimit)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

void BM_EditorKeystrokeWithAHundredSaved(benchmark::State& state)
{
    PromptsHome home(state.range(0) == 0 ? PromptBank::Writing::inLine : PromptBank::Writing::onWriterThread);
    AppModel& model = home.model;
    PromptBank& bank = home.bank;
    TimerScheduler& scheduler = home.scheduler;
    std::vector<SavedPrompt> prompts;
    for (int i = 0; i < 100; ++i)
        prompts.push_back(SavedPrompt::make("Prompt " + std::to_string(i), std::string(3999, 'a'),
                                            PromptKind::holistic, scheduler.currentDate()));
    bank.commit(prompts);
    PromptsSettingsState pane(model, scheduler, &home.undo);
    pane.shown();
    const Uuid id = pane.savedPrompts().front().id;
    std::string text(3999, 'a');
    bool longer = false;
    double worst = 0;
    for (auto _ : state) {
        longer = !longer;
        const auto started = std::chrono::steady_clock::now();
        pane.setText(id, longer ? text + "b" : text);
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    state.counters["worst_ms"] = worst;
    // Every change reaches the disk before the figure counts as done.
    const auto flushing = std::chrono::steady_clock::now();
    bank.flush();
    state.counters["flush_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - flushing).count();
}
BENCHMARK(BM_EditorKeystrokeWithAHundredSaved)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
