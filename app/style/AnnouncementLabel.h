#pragma once

// The place a window's announcements are spoken from: screen readers meet it as a
// notification that comes on screen with the text to speak, and it shows nothing.

#include <QLabel>

#include <chrono>

class QTimer;

namespace ostrel {

class AnnouncementLabel : public QLabel {
    Q_OBJECT
public:
    // How long the window is left to settle after an announcement is asked for before it is
    // spoken. An action that closes a popup or rebuilds a pane sends screen readers a burst
    // of changes; Orca drops a notification that arrives in the middle of such a burst.
    static constexpr std::chrono::milliseconds settle{250};

    explicit AnnouncementLabel(QWidget* parent = nullptr);

    // Speaks `text` once the window has settled (and a popup over it has gone): the
    // notification goes away and comes back carrying it, so that the same text said twice is heard twice. A newer text asked for
    // before then replaces it (typing in a search speaks only the count it ends on). Nothing
    // is said while the window is not on screen.
    void say(const QString& text);
    // Whether a text is waiting to be spoken.
    bool isWaiting() const;
    // Says `text` from the announcement label of `widget`'s window; nothing when it has none.
    static void sayIn(const QWidget* widget, const QString& text);

protected:
    // Draws nothing, whatever room it is given.
    void paintEvent(QPaintEvent*) override {}

private:
    void speakNow();

    QTimer* settling_;
    QString waiting_;
};

}  // namespace ostrel
