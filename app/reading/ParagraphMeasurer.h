#pragma once

// Measures the exact heights of a shown text's pieces away from the GUI thread and hands
// them over in bounded batches; starting again drops whatever was measured for the text before.

#include "app/reading/TranscriptMode.h"
#include "app/readingcore/ParagraphIndex.h"
#include "app/readingcore/SurfaceText.h"

#include "app/style/ColorScheme.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ostrel {

class ParagraphMeasurer {
public:
    // Runs a measuring task somewhere other than the caller's thread.
    using Executor = std::function<void(std::function<void()>)>;

    struct Job {
        std::shared_ptr<const SurfaceText> text;
        std::shared_ptr<const ParagraphPieces> pieces;  // shared with the view's index
        std::vector<size_t> order;   // the pieces to measure, first first
        TranscriptMode mode = TranscriptMode::reading;
        double width = 0;
        ColorScheme scheme = ColorScheme::light;
    };

    // Without an executor the measurer runs its tasks on a thread of its own.
    explicit ParagraphMeasurer(Executor executor = {});
    ~ParagraphMeasurer();
    ParagraphMeasurer(const ParagraphMeasurer&) = delete;
    ParagraphMeasurer& operator=(const ParagraphMeasurer&) = delete;

    // Starts measuring a text; what was measured for an earlier start and not yet taken is
    // dropped, and its task stops at its next piece.
    void start(Job job);
    void stop();
    // Up to `most` measured heights (piece, height) of the current start, in measuring order.
    std::vector<std::pair<size_t, double>> take(size_t most);
    // Whether the current start still measures or has heights not yet taken.
    bool busy() const;
    // Measures nothing before `until` (the reader is scrolling and wants the processors); a
    // later time given replaces an earlier one, for this start and later ones.
    void giveWayUntil(std::chrono::steady_clock::time_point until);
    // Blocks until the current start's task has ended (for tests of the real thread).
    void waitUntilMeasured();

private:
    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable ended;
        std::condition_variable restarted;  // a start or stop made the running task stale
        uint64_t generation = 0;
        bool running = false;
        std::vector<std::pair<size_t, double>> measured;
        size_t taken = 0;
        // Steady-clock ticks before which measuring gives way; read before every piece.
        std::atomic<std::chrono::steady_clock::rep> giveWayUntil{0};
    };
    class Worker;

    static void measure(const std::shared_ptr<Shared>& shared, uint64_t generation, const Job& job);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    Executor executor_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace ostrel
