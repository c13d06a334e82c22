#pragma once

// The find bar's matches over the open conversation's rendered transcript: it scans after
// a pause in typing (at once for explicit requests) on a background thread, keeps the
// matches and the current one, steps through them with wrap-around, asks the model to
// bring the current one into view (which puts the transcript's caret on it) and speaks its
// position with the line it stands on. A scan outdated by a newer one, by a change of the
// query or by a new render publishes nothing. Main thread only.

// Qt's moc needs none of these and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/model/ModelValues.h"
#include "app/platform/Scheduler.h"

#include "ostrelkit/base/Text.h"

#include <stop_token>
#endif

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class AppModel;
class FindSession;
class Pools;

class FindScan final : public QObject {
    Q_OBJECT
public:
    // Where the search runs and how its result comes back to the main thread.
    struct Runner {
        std::function<void(std::function<void()> job)> background;
        std::function<void(std::function<void()> apply)> toMain;
        // The user-initiated pool, results posted to the main thread's event loop.
        static Runner pooled(Pools& pools);
    };
    struct Services {
        Scheduler& scheduler;
        Runner runner;
        // Speaks a result to screen readers; none: nothing is spoken.
        std::function<void(const std::string&)> announce;
    };

    // The pause in typing before a scan.
    static constexpr Scheduler::Duration pause = std::chrono::milliseconds(150);
    static constexpr const char* noMatches = "No matches";

    // The matches of `query` in `text`, in text order and never overlapping, as UTF-16
    // ranges of `text`. Case is ignored code point by code point (simple case folding);
    // accents, compatibility forms and normalization are not. An empty query finds nothing.
    // Once `stop` is requested the search ends early with what it found so far.
    static std::vector<TextRange> ranges(U16View query, U16View text, std::stop_token stop = {});
    // "3 of 12": the 1-based number of the match and the count.
    static std::string positionText(size_t index, size_t count);
    // The line of `text` that holds the start of `match`, without its line break and with the
    // white space around it trimmed: what a reader hears of a match besides its position.
    static std::string lineOf(U16View text, TextRange match);
    // What a move to a match says: its position, then its line ("3 of 12, 09:41 Ann: dinner?").
    static std::string spokenMatch(size_t index, size_t count, U16View text, TextRange match);

    FindScan(AppModel& model, FindSession& session, Services services, QObject* parent = nullptr);
    ~FindScan() override;

    const std::vector<TextRange>& matches() const { return matches_; }
    const std::optional<size_t>& matchIndex() const { return matchIndex_; }
    // A scan waits for its pause or its search.
    bool scanning() const { return static_cast<bool>(stop_); }
    // What the counter shows: nothing without a query, "No matches" without matches, else
    // the position of the current match.
    std::string matchCounter() const;

    // The bar came on screen: focus into its field, then the model's pending find, else a
    // scan of the query at once.
    void shown();
    // Takes the model's pending find (cleared whatever follows); true when it was a text.
    // While the model has no render result the pending find is left waiting.
    bool applyPendingFind();
    void recomputeMatches(bool afterPause);
    void step(bool forward);
    // Stops any scan and empties the query, the matches and the current match.
    void clearSearch();

signals:
    // The matches, the current match or the counter changed.
    void changed();
    // The bar's field should take focus with its text selected.
    void focusRequested();

private:
    void cancelScan();
    void search(uint64_t generation, std::string query, std::optional<int64_t> anchor, int epoch);
    void finish(uint64_t generation, const std::string& query, std::optional<int64_t> anchor, int epoch,
                std::vector<TextRange> found);
    void announce(const std::string& text) const;
    // Speaks the current match: its position and the line it stands on.
    void announceCurrent() const;

    AppModel& model_;
    FindSession& session_;
    Services services_;
    // The query of a scan whose result is shown but not spoken, until that scan finishes: the
    // one a find seed set, and the last query scanned again as the bar opens over it.
    std::optional<std::string> quietQuery_;
    std::vector<TextRange> matches_;
    std::optional<size_t> matchIndex_;
    uint64_t generation_ = 0;
    Scheduler::Handle pause_;
    std::shared_ptr<std::stop_source> stop_;
};

}  // namespace ostrel
