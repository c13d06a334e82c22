#pragma once

// "How much": the range control over Everything, Last year, Last month and the timeline's
// custom range. Each fixed segment can show a fit dot and says its message count and fit in
// its tooltip; picking one sets the model's preset, and Custom opens the timeline (or runs
// the caller's own action).

// Qt's moc needs none of these and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/page/HowMuch.h"
#endif

#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace ostrel {

class AppModel;
class PageChrome;
class Segments;

class HowMuchControl final : public QWidget {
    Q_OBJECT
public:
    // `onCustom`: what Custom does instead of toggling the timeline; `showsFit`: dots and
    // fit tooltips.
    HowMuchControl(AppModel& model, PageChrome& chrome, std::function<void()> onCustom, bool showsFit,
                   QWidget* parent = nullptr);

    Segments* segments() const { return segments_; }
    // Whether the segments show their fit: Quick Copy shows it only for a conversation the
    // model has taken over.
    void setShowsFit(bool showsFit);
    // The fit the estimate gives each fixed segment now; none when it cannot tell.
    std::optional<bool> fit(HowMuch segment) const;

private:
    void refresh();
    void choose(HowMuch segment);

    AppModel& model_;
    PageChrome& chrome_;
    std::function<void()> onCustom_;
    bool showsFit_;
    Segments* segments_;
    std::map<HowMuch, std::optional<bool>> fits_;
};

}  // namespace ostrel
