#pragma once

// The content of the Quick Copy panel: the search row, the matching conversations, the
// range and AI choices with the fit sentence, and the footer with its status line, prompt
// menu and main button. It draws what its flow and the model say and forwards the keys.

#include "app/quickcopy/QuickCopySpoken.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;

namespace ostrel {

class AnnouncementLabel;
class AppModel;
class FitSentence;
class GlassMenuButton;
class SymbolMark;
class ToneLabel;
class ClockTween;
class HowMuchControl;
class QuickCopyHero;
class PageChrome;
class QuickCopyFlow;
class QuickCopyResults;
class Scheduler;
class SearchTextField;
class SecondaryGlassButton;
class SmallDistill;
class WhichAIControl;

class QuickCopyView final : public QWidget {
    Q_OBJECT
public:
    QuickCopyView(AppModel& model, QuickCopyFlow& flow, PageChrome& chrome, QWidget* parent = nullptr);
    ~QuickCopyView() override;

    // Where announcements are spoken from.
    AnnouncementLabel* announcer() const { return announcer_; }
    void announce(const std::string& text);
    SearchTextField* searchField() const { return search_; }
    QuickCopyHero* heroButton() const { return hero_; }
    QString statusText() const;
    // How opaque the status line is drawn now (it fades in anew on every phase change).
    double statusOpacity() const;
    // Which of the decisions row's layouts shows: 0 names every AI, 1 only the chosen one,
    // 2 none.
    int decisionsLayout() const { return decisionsLayout_; }
    // The first layout whose row fits `available`: the range control, a spacer of at least
    // 16, 8 and 8 points, and the AI control with those names; the last when none fits.
    static int chooseDecisionsLayout(int available, int howMuch, const std::array<int, 3>& whichAI);
    // The laid-out height of the content changed.
    void setOnResize(std::function<void(double)> onResize) { onResize_ = std::move(onResize); }
    // A new showing: the field takes the seed and the keyboard.
    void restart();

private:
    QWidget* makeSearchRow();
    QWidget* makeDecisions();
    QWidget* makeFooter();
    void addShortcuts();
    void refresh();
    void refreshFit();
    void speakResults();
    void refreshFooter();
    void paintStatus();
    void layOutDecisions();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void calibrate();
    void trim();
    bool heroByKeyboard() const;

    AppModel& model_;
    QuickCopyFlow& flow_;
    PageChrome& chrome_;
    std::function<void(double)> onResize_;
    SearchTextField* search_ = nullptr;
    QuickCopyResults* results_ = nullptr;
    QWidget* decisions_ = nullptr;
    QWidget* fitHolder_ = nullptr;
    QWidget* decisionsRow_ = nullptr;
    HowMuchControl* howMuch_ = nullptr;
    std::array<WhichAIControl*, 3> whichAI_{};
    int decisionsLayout_ = 1;
    FitSentence* fit_ = nullptr;
    bool fitReading_ = false;
    SymbolMark* statusIcon_ = nullptr;
    ToneLabel* status_ = nullptr;
    QMenu* promptMenu_ = nullptr;
    GlassMenuButton* promptButton_ = nullptr;
    SecondaryGlassButton* copyAnyway_ = nullptr;
    QuickCopyHero* hero_ = nullptr;
    ClockTween* statusFade_ = nullptr;
    std::optional<int> statusPhase_;
    std::string statusSymbol_;
    int statusSymbolTone_ = 0;
    int statusTextTone_ = 0;
    SmallDistill* distill_ = nullptr;
    AnnouncementLabel* announcer_ = nullptr;
    QuickCopySpoken::List heardList_;
};

}  // namespace ostrel
