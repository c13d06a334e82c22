#pragma once

// The one-line verdict under the range and AI controls: whether the transcript with its
// prompt fits one message of the chosen AI and plan, a way out when it does not (a shorter
// range or Trim to fit), a "Learn more" link, and the plan menu. Once the model's fit answers
// the user's choice of range, AI or plan, a new sentence is spoken to screen readers; after
// Trim to Fit, the new range with its fit, or that it already fits.

// Qt's moc needs none of these and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/page/FitSpeech.h"
#include "app/page/FitSuggestion.h"

#include "ostrelkit/fit/FitAnswer.h"
#endif

#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace ostrel {

class AppModel;
class CopperLinkButton;
class PageChrome;
class PlanMenu;

class FitSentence final : public QWidget {
    Q_OBJECT
public:
    // `chrome`: the ratio for the estimate behind the suggestion; none: no estimate.
    // `reading`: always "Reading messages…", with no plan menu. `onTrim`: what "Trim to fit."
    // does; none: the window's page header trims.
    FitSentence(AppModel& model, PageChrome* chrome, bool reading, bool showsHelp, std::function<void()> onTrim = {},
                QWidget* parent = nullptr);

    FitAnswer answer() const;
    QString sentence() const;
    std::optional<FitSuggestion> suggestion() const { return suggestion_; }
    CopperLinkButton* suggestionButton() const { return suggestionButton_; }
    CopperLinkButton* learnMoreButton() const { return learnMore_; }
    PlanMenu* planMenu() const { return plan_; }
    // What the page shows now, for the speech.
    FitSpeech::Shown shownNow() const;
    // Trim to Fit was asked for on this page, which showed `before`: `trimming` when a range
    // is on its way, false when there was nothing to trim. Its outcome is spoken once the fit
    // has settled.
    void trimAsked(bool trimming, const FitSpeech::Shown& before);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Mark;
    class Words;
    void refresh();
    // The sentence's own colour, resolved for the window's scheme as it is now.
    void applyColors();
    void follow();
    void takeSuggestion();
    // Speaks what the choice waiting for its answer gets, once the model's fit is current.
    void speak();

    AppModel& model_;
    PageChrome* chrome_;
    bool reading_;
    bool showsHelp_;
    std::function<void()> onTrim_;
    Mark* mark_;
    Words* sentence_;
    CopperLinkButton* suggestionButton_;
    CopperLinkButton* learnMore_;
    PlanMenu* plan_;
    QGraphicsOpacityEffect* dim_;
    std::optional<FitSuggestion> suggestion_;
    FitSpeech speech_;
};

}  // namespace ostrel
