#pragma once

// The tour's last card: it plays a short demonstration of Quick Copy once (the shortcut's
// keys light up, a miniature panel types the open conversation's first name word, finds it
// and shows "Copied"), explains Quick Copy in one sentence, and offers "Back", "Try It"
// and "Done".

#include "app/tour/TourController.h"

#include "app/platform/Scheduler.h"
#include "app/style/GlassPanel.h"
#include "app/style/PaperPanel.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

class AppModel;
class ConversationRow;
class TourKeyCap;
class TourTextBlock;

// A miniature, non-interactive Quick Copy panel: search field, the open conversation's row
// and the copy button naming the chosen AI.
class TourPanelMock : public PaperPanel {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;

    explicit TourPanelMock(AppModel& model, QWidget* parent = nullptr);
    ~TourPanelMock() override;

    void setTyped(const QString& typed);
    void setFound(bool found);
    void setCopied(bool copied);
    const QString& typed() const { return typed_; }
    bool found() const { return found_; }
    bool copied() const { return copied_; }
    // The copy button's label now.
    QString buttonLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    std::unique_ptr<ConversationRow> row_;
    QString typed_;
    bool found_ = false;
    bool copied_ = false;
};

class TourQuickCopyCard : public GlassPanel {
    Q_OBJECT
public:
    static constexpr int cardWidth = 380;
    static constexpr qreal cornerRadius = 22;

    // One event of the demonstration, in seconds from the card's appearance.
    struct Beat {
        enum class Kind { speak, press, release, type, find, copy };
        double at = 0;
        Kind kind = Kind::speak;
        int index = 0;       // the key pressed
        QString text;        // the text typed so far
    };

    TourQuickCopyCard(bool reduceMotion, AppModel& model, TourController& tour, Scheduler& scheduler,
                      std::function<void(const QString&)> announce, QWidget* parent = nullptr);
    ~TourQuickCopyCard() override;

    // The first word of the open conversation's shown name; empty without one.
    static QString firstNameWord(const AppModel& model);
    // The demonstration for `keys` key caps and `name`; under reduced motion only the
    // spoken text and the found name.
    static std::vector<Beat> script(int keys, const QString& name, bool reduceMotion);
    QString sentence() const { return sentence_; }
    TourPanelMock* mock() const { return mock_; }
    const std::vector<TourKeyCap*>& caps() const { return caps_; }
    // The "Try It" button's action: ends the tour and opens Quick Copy a moment later.
    void tryIt();

    static constexpr Scheduler::Duration tryDelay = std::chrono::milliseconds(240);

protected:
    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintEdge(QPainter& painter, const QRectF& rect) override;
    // The card holds Tab while it has the keyboard: its stops in a ring.
    bool focusNextPrevChild(bool next) override;

private:
    void play();
    void apply(const Beat& beat);

    bool reduceMotion_;
    AppModel& model_;
    TourController& tour_;
    Scheduler& scheduler_;
    std::function<void(const QString&)> announce_;
    QString sentence_;
    std::vector<TourKeyCap*> caps_;
    TourPanelMock* mock_;
    TourTextBlock* text_;
    std::vector<Scheduler::Handle> beats_;
};

}  // namespace ostrel
