#pragma once

// The kit's scroll bar: a thin rounded thumb in the secondary text colour over no track, in
// the scheme of the window it lies in, so that a list on the sidebar's paper or a preview's
// sheet carries no bright bar of the desktop's style.

#include <QColor>
#include <QScrollBar>

class QAbstractScrollArea;

namespace ostrel {

class KitScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit KitScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Gives the area kit scroll bars in both directions.
    static void install(QAbstractScrollArea& area);

    // The style of the bar in the thumb's colours at rest and under the pointer.
    static QString styleSheet(const QColor& thumb, const QColor& active);

    // Gives any scroll bar the kit's look in the scheme of its window, when the ink it would
    // take differs from `ink`, the one it took last (which it then holds). Call it at each
    // paint: a window turning dark tells a styled widget nothing.
    static void follow(QScrollBar& bar, QColor& ink);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    QColor thumb_;
};

}  // namespace ostrel
