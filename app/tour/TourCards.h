#pragma once

// The small pieces both tour cards are made of: the step dots with their counter, a key
// cap that can look pressed, the quiet "Skip tour" link, and the text block a screen
// reader reads as one; and the callout card of the first six steps.

#include "app/tour/TourController.h"
#include "app/tour/TourStep.h"

#include "app/platform/Scheduler.h"
#include "app/style/GlassPanel.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class AppModel;

// The row of step dots, the counter and whatever the card puts on the right.
class TourProgress : public QWidget {
    Q_OBJECT
public:
    TourProgress(TourStep step, QWidget* trailing, QWidget* parent = nullptr);
};

// A keyboard key as a cap; a pressed cap sinks onto its own hard shadow.
class TourKeyCap : public QWidget {
    Q_OBJECT
public:
    explicit TourKeyCap(QString label, QWidget* parent = nullptr);
    void setPressed(bool pressed);
    bool pressed() const { return pressed_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool pressed_ = false;
};

// An understated text link: secondary text, primary while hovered, faded while pressed.
class TourQuietLink : public QAbstractButton {
    Q_OBJECT
public:
    explicit TourQuietLink(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool hovering() const { return hovering_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovering_ = false;
};

// A card's text, one element for screen readers; it takes the focus a moment after the
// card appears and is then announced.
class TourTextBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr Scheduler::Duration focusDelay = std::chrono::milliseconds(120);

    explicit TourTextBlock(QWidget* parent = nullptr);
    void setSpoken(const QString& spoken);
    // After the delay: takes the keyboard, whose arrival screen readers speak with the card
    // around it; only where it cannot arrive (its window is not the active one) is the text
    // handed to `announce` instead, so that a step is heard once.
    void speakAfterDelay(Scheduler& scheduler, std::function<void(const QString&)> announce);
    // The same at once.
    void speakNow(const std::function<void(const QString&)>& announce);
    ~TourTextBlock() override;

private:
    Scheduler::Handle pending_;
};

// What every card of the tour draws over its glass: an opaque paper face, since this glass
// blurs nothing and any text showing through reads across the card's own; and an edge that
// shows against the dimmed page in either scheme.
void paintTourCardFace(QPainter& painter, const QRectF& rect, qreal radius, const QWidget& card);
void paintTourCardEdge(QPainter& painter, const QRectF& rect, qreal radius, const QWidget& card);

// The callout card of the steps before Quick Copy: progress and "Skip tour", the step's
// heading and sentence, then "Back" and "Next".
class TourTooltip : public GlassPanel {
    Q_OBJECT
public:
    static constexpr int cardWidth = 300;
    static constexpr qreal cornerRadius = 18;
    // How much of the paper the card's face lays over its glass: all of it, since this glass
    // blurs nothing and any text showing through, however faint, reads across the card's own.
    static constexpr qreal veilOpacity = 1.0;

    TourTooltip(TourStep step, bool chipOnScreen, AppModel& model, TourController& tour, QWidget* parent = nullptr);

    void setChipOnScreen(bool chipOnScreen);
    // The width of the card's face, its words wrapped to it: `cardWidth` unless a step's card
    // is narrowed to stand beside what it points at.
    void setCardWidth(int width);
    // Whether the main button saves a file instead of copying.
    bool heroIsSave() const;
    QString title() const;
    QString sentence() const;
    QString spoken() const;
    TourTextBlock* textBlock() const { return text_; }

protected:
    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintEdge(QPainter& painter, const QRectF& rect) override;
    // The card holds Tab while it has the keyboard: its stops in a ring.
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();

    TourStep step_;
    bool chipOnScreen_;
    int faceWidth_ = cardWidth;
    AppModel& model_;
    TourController& tour_;
    TourTextBlock* text_;
    QLabel* title_;
    QLabel* sentence_;
};

}  // namespace ostrel
