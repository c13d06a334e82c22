// The find bar over a rendered transcript: just opened, a query without matches, and the
// third of twelve matches current.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/page/FindBar.h"
#include "app/page/FindSession.h"
#include "app/style/Color.h"

#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ostrel::shots {

namespace {

// The window's background behind the bar, with the bar's session and model kept alive.
class FindBackdrop final : public QWidget {
public:
    FindBackdrop() : QWidget(nullptr)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 20);
        resize(720, 84);
    }

    ShotModel shot;
    FindSession session;
    bool frozen = false;  // once the picture's state is set, no further scan changes it

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }
};

// An empty query leaves the bar as it opens, and `steps` is then ignored. Otherwise the query is
// scanned and the current match moved on `steps` times; two steps make the third match current,
// since the first is current after the scan.
std::unique_ptr<QWidget> findBar(const std::string& query, int steps)
{
    auto backdrop = std::make_unique<FindBackdrop>();
    // The runner below needs a pointer that stays good after the unique_ptr is returned; moving
    // that pointer does not move the widget.
    FindBackdrop* owner = backdrop.get();
    std::u16string text;
    // One "Dinner" for each round gives the twelve matches of the "find-bar-3-of-12" picture, and
    // the lower-case query relies on the search ignoring case.
    for (int i = 0; i < 12; ++i)
        text += u"Dinner on Friday? I can bring dessert. ";
    owner->shot.model->setRenderedResult(
        std::make_shared<const Transcript::RenderResult>(Transcript::RenderResult(text, {}, {}, {}, {})));
    // Jobs and their results run at once in the caller, so the matches are there when
    // recomputeMatches returns and step can use them.
    FindScan::Runner runner{[owner](std::function<void()> job) {
                                if (!owner->frozen)
                                    job();
                            },
                            [](std::function<void()> apply) { apply(); }};
    auto* bar = new FindBar(*owner->shot.model, owner->session,
                            FindScan::Services{owner->shot.scheduler, std::move(runner), {}}, {}, owner);
    owner->layout()->addWidget(bar);
    owner->session.setIsOpen(true);
    if (!query.empty()) {
        owner->session.setQuery(query);
        bar->scan().recomputeMatches(false);
        for (int i = 0; i < steps; ++i)
            bar->scan().step(true);
    }
    // Set last: any earlier and the runner would drop the scan that finds the matches.
    owner->frozen = true;
    return backdrop;
}

const Registration opened{Screen{"find-bar", "just opened: the field's placeholder, the stepper disabled",
                                 [](const ShotContext&) { return findBar({}, 0); }}};
const Registration noMatches{Screen{"find-bar-no-matches", "a query without matches",
                                    [](const ShotContext&) { return findBar("lunch", 0); }}};
const Registration third{Screen{"find-bar-3-of-12", "the third of twelve matches current",
                                [](const ShotContext&) { return findBar("dinner", 2); }}};

}  // namespace

}  // namespace ostrel::shots
