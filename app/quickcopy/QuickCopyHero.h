#pragma once

// The Quick Copy panel's main button: the hero capsule with a symbol, a title and the
// Return key cap. A new title or symbol cross-fades into the old one, and the capsule's
// tint blends to the success colour once a copy has landed, over the kit's fade, timed on
// the panel's scheduler.

#include "app/style/HeroButton.h"

#include <QString>

namespace ostrel {

class ClockTween;
class KeyCap;
class Scheduler;

class QuickCopyHero final : public HeroButton {
    Q_OBJECT
public:
    static constexpr int symbolSize = 14;
    static constexpr int gap = 8;

    QuickCopyHero(Scheduler& scheduler, QWidget* parent = nullptr);

    // Shows `title` with `symbol`; `success` tints the capsule in the success colour. The
    // first content is shown at once; later ones blend in.
    void setContent(const QString& title, const QString& symbol, bool success);
    const QString& symbol() const { return symbol_; }
    bool success() const { return success_; }
    // 0 when a change has just begun, 1 once it has finished.
    double transition() const;
    // The capsule's tint now.
    QColor tintNow() const;
    KeyCap* keyCap() const { return keyCap_; }

protected:
    int accessoryWidth() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the row of symbol, title and key cap starts inside the capsule.
    double rowLeft() const;
    void placeKeyCap();

    ClockTween* tween_;
    KeyCap* keyCap_;
    QString symbol_;
    bool success_ = false;
    QString oldTitle_;
    QString oldSymbol_;
    bool oldSuccess_ = false;
    bool shown_ = false;
};

}  // namespace ostrel
