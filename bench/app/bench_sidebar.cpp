// The sidebar of a main window on the offscreen platform, over a home of 1,000,000 messages
// with 1,000 people (the generator's most) and 500 groups (seed 1, kept as
// bench-sidebar-1m.db and .vcf), once the model is ready and its search index built, with a
// 10 ms heartbeat on the GUI thread:
//   - 240 scroll frames of the list (three lines a frame, a page every twentieth, down then
//     up), each a scroll and a synchronous repaint: median, 95th percentile and worst
//     (target: every frame under 16 ms);
//   - a name ("Anna") and a word of the messages ("dinner") typed a key every 120 ms: the
//     time from the end of the typing pause to the list painted with its hits (targets: name
//     hits under 100 ms, text hits under 250 ms) and the heartbeat's worst lateness while
//     typing and searching (target: never over 50 ms);
//   - the bytes the row caches hold after the whole list was painted, and after the
//     searches (target: under 50 MB).

#include "app/model/AppModel.h"
#include "app/page/ConversationListModel.h"
#include "app/page/ConversationRow.h"
#include "app/page/SearchDebounce.h"
#include "app/page/Sidebar.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "bench/Heartbeat.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

using namespace ostrel;

namespace {


// The time of the list's first paint after its rows last changed.
class ListWatch : public QObject {
public:
    ListWatch(QListView& list, ConversationListModel& rows, const QElapsedTimer& clock) : clock_(clock)
    {
        list.viewport()->installEventFilter(this);
        connect(&rows, &ConversationListModel::modelReset, this, [this] { changed(); });
        connect(&rows, &ConversationListModel::layoutChanged, this, [this] { changed(); });
        connect(&rows, &ConversationListModel::rowsInserted, this, [this] { changed(); });
        connect(&rows, &ConversationListModel::rowsRemoved, this, [this] { changed(); });
    }
    qint64 changedAt = -1;
    qint64 paintedAt = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && changedAt >= 0 && paintedAt < 0)
            paintedAt = clock_.elapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    void changed()
    {
        changedAt = clock_.elapsed();
        paintedAt = -1;
    }
    const QElapsedTimer& clock_;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

void typeKey(QLineEdit& field, QChar key)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(&field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(&field, &release);
}

void sidebar(const bench::SampleFiles& files)
{
    MemorySettings settings;
    RedactionStore redactions(settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }});
    PromptBank prompts(PromptStore(std::filesystem::absolute("bench-sidebar-prompts.json")));
    Pools pools;
    TimerScheduler scheduler(QCoreApplication::instance(), pools);
    AppModel::Setup setup{settings, redactions, scheduler, pools};
    setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
    setup.promptBank = &prompts;
    setup.chatDB = files.db;
    setup.contactsFile = files.vcf;
    setup.region = "US";
    auto model = std::make_unique<AppModel>(std::move(setup));
    model->start();
    bench::runUntil([&] { return model->phase().is(ModelPhase::Kind::ready); });
    bench::runUntil([&] { return !model->isIndexingContent(); });

    auto bar = std::make_unique<Sidebar>(*model);
    bar->resize(300, 900);
    bar->show();
    QListView& list = *bar->list();
    ConversationListModel& rows = *bar->rows();
    bench::runUntil([&] { return rows.rowCount() > 0; });
    QCoreApplication::processEvents();
    std::printf("rows in the list: %d\n", rows.rowCount());

    QElapsedTimer clock;
    clock.start();
    bench::Heartbeat heartbeat;

    // Scroll frames.
    QScrollBar& scroll = *list.verticalScrollBar();
    std::vector<double> frames;
    for (int frame = 0; frame < 240; ++frame) {
        const int step = frame % 20 == 19 ? scroll.pageStep() : 3 * scroll.singleStep();
        QElapsedTimer one;
        one.start();
        scroll.setValue(scroll.value() + (frame < 120 ? step : -step));
        list.viewport()->repaint();
        frames.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    const auto over = std::count_if(frames.begin(), frames.end(), [](double ms) { return ms >= 16; });
    std::printf("scroll frames: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms; %lld of %zu at or over 16 ms\n",
                percentile(frames, 0.5), percentile(frames, 0.95), *std::max_element(frames.begin(), frames.end()),
                static_cast<long long>(over), frames.size());

    // The whole list once, so every row's text and picture is cached.
    for (int value = 0; value <= scroll.maximum(); value += scroll.pageStep()) {
        scroll.setValue(value);
        list.viewport()->repaint();
    }
    scroll.setValue(0);
    std::printf("row caches after the whole list was painted: %.1f MB (target under 50 MB)\n",
                static_cast<double>(bar->rowPainter().bytesHeld()) / 1e6);

    ListWatch watch(list, rows, clock);
    QLineEdit& field = *bar->searchField();
    double worstTyping = 0;
    for (const QString query : {QStringLiteral("Anna"), QStringLiteral("dinner")}) {
        field.setFocus();
        if (!field.text().isEmpty()) {
            field.clear();
            bench::runUntil([&] { return bar->query().empty() && watch.paintedAt >= 0; });
        }
        QCoreApplication::processEvents();
        heartbeat.start();
        qint64 lastKey = 0;
        for (const QChar key : query) {
            typeKey(field, key);
            lastKey = clock.elapsed();
            QEventLoop wait;
            QTimer::singleShot(120, &wait, &QEventLoop::quit);
            wait.exec();
        }
        bench::runUntil([&] { return bar->query() == query.toStdString() && watch.changedAt > lastKey &&
                              watch.paintedAt >= watch.changedAt; });
        const qint64 pauseEnd =
            lastKey + std::chrono::duration_cast<std::chrono::milliseconds>(SearchDebounce::pause).count();
        // Some more beats after the paint, so work left behind counts too.
        QEventLoop after;
        QTimer::singleShot(300, &after, &QEventLoop::quit);
        after.exec();
        heartbeat.stop();
        worstTyping = std::max(worstTyping, heartbeat.worst());
        std::printf("\"%s\": %d rows painted %lld ms after the typing pause ended; heartbeat worst lateness %lld ms\n",
                    query.toUtf8().constData(), rows.rowCount(), static_cast<long long>(watch.paintedAt - pauseEnd),
                    static_cast<long long>(heartbeat.worst()));
    }
    std::printf("heartbeat worst lateness while typing: %lld ms (target under 50 ms)\n",
                static_cast<long long>(worstTyping));
    std::printf("row caches after the searches: %.1f MB (target under 50 MB)\n",
                static_cast<double>(bar->rowPainter().bytesHeld()) / 1e6);
    bar.reset();
    model.reset();
    pools.waitForJobs();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    bench::inChild([] {
        const std::filesystem::path db = std::filesystem::absolute("bench-sidebar-1m.db");
        const std::filesystem::path vcf = std::filesystem::absolute("bench-sidebar-1m.vcf");
        if (std::filesystem::exists(db) && std::filesystem::exists(vcf))
            return;
        std::filesystem::remove(db);
        std::filesystem::remove(vcf);
        const auto summary =
            sample::generate(db, {.seed = 1, .people = 1000, .groups = 500, .messages = 1'000'000}, vcf);
        std::cout << "generated " << sample::describe(summary) << std::endl;
    });
    QApplication application(argc, argv);
    sidebar({std::filesystem::absolute("bench-sidebar-1m.db"), std::filesystem::absolute("bench-sidebar-1m.vcf")});
    return 0;
}
