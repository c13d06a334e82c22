#pragma once

// The content of the Quick Copy panel: the search row, the matching conversations, the
// range and AI choices with the fit sentence, and the footer with its status line, prompt
// menu and main button. It draws what its flow and the model say and forwards the keys.

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;

namespace ostrel {

class AppModel;
class FitSentence;
class GlassMenuButton;
class HeroButton;
class PageChrome;
class QuickCopyFlow;
class QuickCopyResults;
class Scheduler;
class SearchTextField;
class SecondaryGlassButton;
class SmallDistill;

class QuickCopyView final : public QWidget {
    Q_OBJECT
public:
    QuickCopyView(AppModel& model, QuickCopyFlow& flow, PageChrome& chrome, QWidget* parent = nullptr);
    ~QuickCopyView() override;

    // The live label that announcements go through.
    QLabel* announcer() const { return announcer_; }
    void announce(const std::string& text);
    SearchTextField* searchField() const { return search_; }
    HeroButton* heroButton() const { return hero_; }
    QString statusText() const;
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
    void refreshFooter();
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
    FitSentence* fit_ = nullptr;
    bool fitReading_ = false;
    QLabel* statusIcon_ = nullptr;
    QLabel* status_ = nullptr;
    QMenu* promptMenu_ = nullptr;
    GlassMenuButton* promptButton_ = nullptr;
    SecondaryGlassButton* copyAnyway_ = nullptr;
    HeroButton* hero_ = nullptr;
    SmallDistill* distill_ = nullptr;
    QLabel* announcer_ = nullptr;
};

}  // namespace ostrel
