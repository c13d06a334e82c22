#pragma once

// The kit's segmented control: a row of segments on a capsule track, the selected one on
// an accent pill that slides to a new selection. Each label is drawn twice, in its normal
// style outside the pill and in its selected style under it, so the look changes exactly
// where the pill's edge passes. The control owns no selection: the caller passes the
// selected id and learns through onSelect which item the user activated.

#include "app/style/ColorScheme.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ostrel {

class MotionValue;
class SegmentButton;

class Segments : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString id;
        QString title;
        // What a screen reader says: the name replaces the title; the value is read only
        // with a name, and reads as empty when absent.
        std::optional<QString> spokenName;
        std::optional<QString> spokenValue;
    };

    // One copy of a segment's label: `selected` is true for the copy under the pill. The
    // default draws the title in the primary text colour, white on the pill.
    struct Label {
        std::function<QSizeF(const Item& item)> size;
        std::function<void(QPainter& painter, const QRectF& rect, const Item& item, bool selected, ColorScheme scheme)>
            paint;
    };

    explicit Segments(QWidget* parent = nullptr);
    ~Segments() override;

    void setItems(std::vector<Item> items);
    const std::vector<Item>& items() const { return items_; }
    void setSelection(const QString& id);
    const QString& selection() const { return selection_; }
    void setLabel(Label label);
    // Called on every activation, also of the segment already selected.
    void setOnSelect(std::function<void(const Item& item)> onSelect) { onSelect_ = std::move(onSelect); }

    // The first item whose id is the selection; nothing when none matches.
    std::optional<int> selectedIndex() const;
    std::optional<int> hoveredIndex() const { return hovered_; }
    // The pill as drawn now, in this widget's coordinates; nothing without a selected item.
    std::optional<QRectF> pillRect() const;
    SegmentButton* segment(int index) const;
    int count() const { return static_cast<int>(items_.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class SegmentButton;

    void rebuild();
    void layoutSegments();
    void placePill(bool animated);
    void activated(int index);
    void hoverEntered(int index);
    void hoverLeft(int index);
    void paintLabel(QPainter& painter, const QRectF& rect, int index, bool selected) const;
    QSizeF labelSize(int index) const;

    std::vector<Item> items_;
    QString selection_;
    Label label_;
    std::function<void(const Item&)> onSelect_;
    std::vector<SegmentButton*> buttons_;
    std::optional<int> hovered_;
    std::optional<int> pillIndex_;
    MotionValue* pill_;
};

}  // namespace ostrel
