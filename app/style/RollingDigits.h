#pragma once

// Text whose characters roll to their new values when it changes, the digits each in a
// cell as wide as the widest digit so that a running count keeps its place. Characters that
// changed slide out and in; under Reduce Motion they cross in place instead. The owner
// paints it and repaints on `changed()`.

#include <QChar>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace ostrel {

class MotionValue;

class RollingDigits : public QObject {
    Q_OBJECT
public:
    // Which way the new characters come in: `up` rises from below (a count going up),
    // `down` drops from above.
    enum class Direction { up, down };
    static Direction direction(long long from, long long to) { return to < from ? Direction::down : Direction::up; }

    // One place of the text: the character leaving and the one arriving, a null QChar for
    // none. Equal characters stand still.
    struct Slot {
        QChar from;
        QChar to;
        bool operator==(const Slot&) const = default;
        bool changes() const { return from != to; }
    };
    // The places of a change from `from` to `to`: numbers line up at their last digit, the
    // words around them at their first letter; texts of different shapes line up at the start.
    static std::vector<Slot> arrange(const QString& from, const QString& to);

    explicit RollingDigits(QObject* parent = nullptr);

    const QString& text() const { return to_; }
    // Rolls to `text` with the snap preset (crossing in place under Reduce Motion); jumps
    // when `animated` is false, when motion is off, or the first time.
    void setText(const QString& text, Direction direction = Direction::up, bool animated = true);

    // 0 at the start of the current roll, 1 at rest.
    double progress() const;
    bool rolling() const;
    // Whether the current roll moves its characters (false: they cross in place).
    bool moves() const { return moves_; }

    // The width the text takes at the current moment in `font`; `widest` gives the larger
    // of the two texts of a roll, which a layout reserves.
    double width(const QFont& font, bool widest = false) const;
    // One character drawn at the current moment: its pen position in the box (left edge
    // and baseline) and its opacity.
    struct Glyph {
        QChar character;
        QPointF at;
        double opacity;
    };
    std::vector<Glyph> glyphs(const QRectF& box, Qt::Alignment alignment, const QFont& font) const;
    // Draws the text at the current moment into `box`, vertically centred and aligned
    // horizontally as `alignment` says, clipped to the box.
    void paint(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QFont& font,
               const QColor& color) const;

signals:
    void changed();

private:
    QString from_;
    QString to_;
    std::vector<Slot> slots_;
    Direction direction_ = Direction::up;
    bool moves_ = true;
    bool started_ = false;
    MotionValue* progress_;
};

}  // namespace ostrel
