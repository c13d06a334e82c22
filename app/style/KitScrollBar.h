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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    QColor thumb_;
};

}  // namespace ostrel
