#pragma once

// The glass panel at the top of the transcript page. In full it holds the "How much" and
// "Which AI" controls (laid out by the width there is), the timeline strip, the fit
// sentence and the sensitive-data line, with a collapse button; folded, the one compact
// line. It calibrates the page's fit estimate, and answers its own window's Trim to Fit
// and show-timeline requests.

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QShortcut;
class QVBoxLayout;
class QVariantAnimation;

namespace ostrel {

class AppModel;
class CompactLine;
class FitSentence;
class FoundLine;
class GlassPanel;
class HowMuchControl;
class PageChrome;
class SymbolButton;
class WhichAIControl;

class PageHeader final : public QWidget {
    Q_OBJECT
public:
    // Makes the relationship timeline for the open conversation; none until that view exists.
    using TimelineFactory = std::function<QWidget*(AppModel& model, PageChrome& chrome, QWidget* parent)>;
    static void setTimelineFactory(TimelineFactory factory);

    // Which of the four layouts the controls take.
    enum class Layout { sideBySide, selectedName, marksOnly, stacked };

    PageHeader(AppModel& model, PageChrome& chrome, std::function<void()> onReview, QWidget* parent = nullptr);
    ~PageHeader() override;

    // The stored "page.showInspector" as the detail page changes it.
    void setInspectorOpen(bool open);

    Layout controlsLayout() const { return layout_; }
    HowMuchControl* howMuch() const { return howMuch_; }
    WhichAIControl* whichAI() const;
    FitSentence* fitSentence() const { return fit_; }
    FoundLine* foundLine() const { return found_; }
    CompactLine* compactLine() const { return compactLine_; }
    SymbolButton* collapseButton() const { return collapse_; }
    QWidget* strip() const { return strip_; }

    // On a short page the full form draws its controls closer together (less padding and
    // spacing), every one of them still whole, so the transcript under it keeps more room.
    void setTight(bool tight);
    bool tight() const { return tight_; }
    int padding() const;
    int spacing() const;

    // The layout the controls take at a width, given each one's ideal width.
    static Layout layoutFor(int width, int howMuch, const std::array<int, 3>& whichAI);

    // Folded, the header is one line tall at any width.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Controls;

    bool tight_ = false;

    void calibrate();
    void trimToFit();
    void showTimeline();
    void followCompact();
    void followFound();
    void followStrip();
    void listenToWindow();

    AppModel& model_;
    PageChrome& chrome_;
    std::function<void()> onReview_;
    GlassPanel* panel_;
    QVBoxLayout* forms_;
    QWidget* full_;
    Controls* controls_;
    HowMuchControl* howMuch_;
    std::array<WhichAIControl*, 3> whichAI_{};
    FitSentence* fit_;
    FoundLine* found_;
    CompactLine* compactLine_;
    SymbolButton* collapse_;
    QPointer<QWidget> strip_;
    std::optional<std::string> stripFor_;
    QPointer<QGraphicsOpacityEffect> fade_;
    QVariantAnimation* fadeIn_;
    Layout layout_ = Layout::sideBySide;
    QPointer<QObject> notices_;
    // Trim to Fit's keys, whether or not the window's menu command is on: pressed before the
    // page of the row reached is there, they wait for it, and with nothing to trim they say so.
    QShortcut* trimKeys_;
};

}  // namespace ostrel
