#pragma once

// The transcript as the page places it: the text surface with one floating control in its
// lower corner (Redact, Unredact, a note on why not, or the jump to the latest messages).

#include "app/reading/TranscriptActions.h"
#include "app/reading/TranscriptMode.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QPushButton;

namespace ostrel {

class Animation;
class Clipboard;
class MotionValue;
class TranscriptTextView;

class TranscriptView : public QWidget {
    Q_OBJECT

public:
    TranscriptView(TranscriptMode mode, Clipboard* clipboard, QWidget* parent = nullptr);

    void setText(std::shared_ptr<const SurfaceText> text, const QString& scrollKey);
    void setInsets(int top, int bottom);
    void setCoveredTop(int height);
    // Where the jump button stands: its centre this far above the view's bottom edge and its
    // trailing edge this far in from the view's trailing edge; by default it stands with the
    // other floating controls.
    void setJumpSpot(std::optional<QPoint> fromBottomTrailing);
    // The band at the view's bottom that the page keeps for its action bar: the text ends
    // above it, and the floating controls stand just above it, so the bar covers neither.
    void setFoot(int height);
    int foot() const { return foot_; }
    // How far above the foot the floating controls stand, and in from the trailing edge.
    static constexpr int controlsLift = 12;
    static constexpr int controlsTrailing = 20;
    // Takes `veil` (the page's bottom fade) in and keeps it over the text, and over a fading
    // picture of it, but under the floating controls, which the fade would otherwise dim
    // where they stand low beside the action bar. Its geometry stays the caller's.
    void setVeil(QWidget* veil);
    void setActions(TranscriptActions actions);
    TranscriptTextView* surface() const { return surface_; }
    TranscriptMode mode() const { return mode_; }
    FloatingControl shownControl() const { return shown_; }

    // The floating controls' hints, with the shortcut as this desktop writes it.
    static QString redactHelp();
    static QString unredactHelp();

    // The curve a control fades in or out along, and a new version of the same page
    // cross-fades along: none in the picture tool, the plain opacity ease under Reduce Motion.
    static std::optional<Animation> fadeAnimation();

    // How opaque a floating control is drawn now (0 while hidden).
    double controlOpacity(FloatingControl control) const;
    // How opaque the picture of the page as it was before its last in-place change is drawn
    // over the new one; nothing once the cross-fade has ended, or when there was none.
    std::optional<double> crossFadeOpacity() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Snapshot;

    void showControl();
    QWidget* control(FloatingControl which) const;
    void crossFade();
    void placeControls();
    void stackLayers();
    void paintControls();

    TranscriptMode mode_;
    TranscriptTextView* surface_;
    QPushButton* redact_;
    QPushButton* unredact_;
    QLabel* note_;
    QPushButton* jump_;
    std::optional<QPoint> jumpSpot_;
    int foot_ = 0;
    QPointer<QWidget> veil_;
    TranscriptActions actions_;
    QPointer<Snapshot> snapshot_;
    std::array<MotionValue*, 4> fades_{};  // the controls' opacities, in FloatingControl order
    bool showJumpToBottom_ = false;
    FloatingControl shown_ = FloatingControl::none;
};

}  // namespace ostrel
