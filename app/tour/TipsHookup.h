#pragma once

// One main window's link between the page and the tips: it pauses the tips while a tour
// step, a sheet, the sensitive-data warning or a What's New about to open is up, counts
// copies, records the redaction and timeline events, puts the undo tip away once a
// redaction is undone, and shows an eligible tip where the page marks it.

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/tour/TipsRules.h"

#include <functional>

namespace ostrel {

class AppModel;
class PageChrome;
class Scheduler;
class Settings;
class TipEngine;
class TipPopover;

class TipsHookup : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        AppModel& model;
        Settings& settings;
        Scheduler& scheduler;
        TipEngine& engine;
        // Whether a tour step is on screen; none: never.
        std::function<bool()> tourStepShowing;
        // Whether the Quick Copy hot key is registered; none: it is not.
        std::function<bool()> hotKeyWorks;
        // Hands a text to the window's live status label; none: nothing is spoken.
        std::function<void(const QString&)> announce;
    };

    // `window`: where the tips show; `chrome`: its page header's state (may come later).
    TipsHookup(QWidget* window, Inputs inputs);
    ~TipsHookup() override;

    void setChrome(PageChrome* chrome);
    bool paused() const;
    // The tour started or ended a step: the pause and the tips again.
    void tourChanged();
    // Looks at the marks and the engine again: shows or hides the tip.
    void refresh();
    TipPopover* popover() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A refresh from the event loop, once the change in hand (a view hiding or going) is done.
    void refreshSoon();
    bool tourStepShowing() const;
    void pauseChanged();
    void redactionViewChanged();

    QPointer<QWidget> window_;
    Inputs in_;
    QPointer<PageChrome> chrome_;
    QPointer<TipPopover> popover_;
    TipsRules::RedactionCount counted_;
};

}  // namespace ostrel
