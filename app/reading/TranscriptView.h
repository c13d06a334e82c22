#pragma once

// The transcript as the page places it: the text surface with one floating control in its
// lower corner (Redact, Unredact, a note on why not, or the jump to the latest messages).

#include "app/reading/TranscriptActions.h"
#include "app/reading/TranscriptMode.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace ostrel {

class Clipboard;
class TranscriptTextView;

class TranscriptView : public QWidget {
    Q_OBJECT

public:
    TranscriptView(TranscriptMode mode, Clipboard* clipboard, QWidget* parent = nullptr);

    void setText(std::shared_ptr<const SurfaceText> text, const QString& scrollKey);
    void setInsets(int top, int bottom);
    void setActions(TranscriptActions actions);
    TranscriptTextView* surface() const { return surface_; }
    FloatingControl shownControl() const { return shown_; }

    // The floating controls' hints, with the shortcut as this desktop writes it.
    static QString redactHelp();
    static QString unredactHelp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showControl();
    void placeControls();
    void paintControls();

    TranscriptMode mode_;
    TranscriptTextView* surface_;
    QPushButton* redact_;
    QPushButton* unredact_;
    QLabel* note_;
    QPushButton* jump_;
    TranscriptActions actions_;
    std::shared_ptr<const SurfaceText> text_;
    bool showJumpToBottom_ = false;
    FloatingControl shown_ = FloatingControl::none;
};

}  // namespace ostrel
