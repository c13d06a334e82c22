#include "app/reading/ParagraphMeasurer.h"

#include "app/platform/ThreadPriority.h"
#include "app/reading/TranscriptTextView.h"
#include "ostrelkit/base/ParallelTasks.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ostrel {

// One thread that runs the tasks given to it in order; going away drops those not begun
// and waits for the one running, which stops at its next piece once its start is stale.
class ParagraphMeasurer::Worker {
public:
    Worker() : thread_([this] { run(); }) {}
    ~Worker()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            tasks_.clear();
        }
        wake_.notify_one();
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> task)
    {
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void run()
    {
        // Measuring ahead of the reader must not hold up the view's own paints.
        runInBackground();
        while (true) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (stopping_)
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

ParagraphMeasurer::ParagraphMeasurer(Executor executor) : executor_(std::move(executor))
{
    if (!executor_) {
        worker_ = std::make_unique<Worker>();
        executor_ = [worker = worker_.get()](std::function<void()> task) { worker->post(std::move(task)); };
    }
}

ParagraphMeasurer::~ParagraphMeasurer()
{
    stop();
    worker_.reset();
}

void ParagraphMeasurer::start(Job job)
{
    uint64_t generation = 0;
    {
        const std::lock_guard lock(shared_->mutex);
        generation = ++shared_->generation;
        shared_->measured.clear();
        shared_->taken = 0;
        shared_->running = true;
    }
    shared_->restarted.notify_all();
    auto owned = std::make_shared<const Job>(std::move(job));
    executor_([shared = shared_, generation, owned] { measure(shared, generation, *owned); });
}

void ParagraphMeasurer::stop()
{
    const std::lock_guard lock(shared_->mutex);
    ++shared_->generation;
    shared_->measured.clear();
    shared_->taken = 0;
    shared_->running = false;
    shared_->ended.notify_all();
    shared_->restarted.notify_all();
}

void ParagraphMeasurer::measure(const std::shared_ptr<Shared>& shared, uint64_t generation, const Job& job)
{
    const auto current = [&] {
        const std::lock_guard lock(shared->mutex);
        return shared->generation == generation;
    };
    // Heights go over in small batches so that the lock is seldom taken.
    constexpr size_t batch = 64;
    std::vector<std::pair<size_t, double>> ready;
    bool stale = false;
    // Font engines are the thread's own, and so are the emoji shapes kept for them.
    ColourGlyphCache colour;
    // Measuring ahead is the first background work to give way: each batch waits for a free
    // place of the background budget, so that with an export or a render running it leaves
    // the processors to that work and to the window.
    BudgetPlace place;
    const auto waitForPlace = [&] {
        place.pause();
        while (!place.resumeIfFree()) {
            if (!current())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    // While the reader scrolls, every frame wants the GUI thread on a processor of its own
    // and the display server on another; the measurer sleeps until the scroll has rested.
    const auto giveWay = [&] {
        while (true) {
            const std::chrono::steady_clock::time_point until(
                std::chrono::steady_clock::duration(shared->giveWayUntil.load(std::memory_order_relaxed)));
            if (std::chrono::steady_clock::now() >= until)
                return true;
            std::unique_lock lock(shared->mutex);
            if (shared->generation != generation)
                return false;
            shared->restarted.wait_until(lock, until);
        }
    };
    if (!waitForPlace())
        return;
    for (const size_t piece : job.order) {
        if (!giveWay()) {
            stale = true;
            break;
        }
        if (ready.size() >= batch) {
            {
                const std::lock_guard lock(shared->mutex);
                if (shared->generation != generation) {
                    stale = true;
                    break;
                }
                shared->measured.insert(shared->measured.end(), ready.begin(), ready.end());
                ready.clear();
            }
            if (!waitForPlace()) {
                stale = true;
                break;
            }
        }
        double height = 0;
        TranscriptTextView::layOutPiece(job.text->styled(), *job.pieces, piece, job.mode, job.width, job.scheme, height,
                                        false, &colour);
        ready.emplace_back(piece, height);
    }
    if (stale || !current())
        return;
    const std::lock_guard lock(shared->mutex);
    if (shared->generation != generation)
        return;
    shared->measured.insert(shared->measured.end(), ready.begin(), ready.end());
    shared->running = false;
    shared->ended.notify_all();
}

void ParagraphMeasurer::giveWayUntil(std::chrono::steady_clock::time_point until)
{
    shared_->giveWayUntil.store(until.time_since_epoch().count(), std::memory_order_relaxed);
}

std::vector<std::pair<size_t, double>> ParagraphMeasurer::take(size_t most)
{
    const std::lock_guard lock(shared_->mutex);
    const size_t count = std::min(most, shared_->measured.size() - shared_->taken);
    const auto from = shared_->measured.begin() + static_cast<std::ptrdiff_t>(shared_->taken);
    std::vector<std::pair<size_t, double>> taken(from, from + static_cast<std::ptrdiff_t>(count));
    shared_->taken += count;
    if (shared_->taken == shared_->measured.size()) {
        shared_->measured.clear();
        shared_->taken = 0;
    }
    return taken;
}

bool ParagraphMeasurer::busy() const
{
    const std::lock_guard lock(shared_->mutex);
    return shared_->running || shared_->taken < shared_->measured.size();
}

void ParagraphMeasurer::waitUntilMeasured()
{
    std::unique_lock lock(shared_->mutex);
    shared_->ended.wait(lock, [this] { return !shared_->running; });
}

}  // namespace ostrel
