#pragma once

// Fades the transcript into the paper at the top or bottom edge of the page card, under the
// floating header and the action bar; it takes no clicks and is not read out.

#include <QWidget>

#include <array>

namespace ostrel {

class EdgeFade : public QWidget {
    Q_OBJECT
public:
    enum class Edge { top, bottom };

    struct Stop {
        double at;
        double opacity;
        bool operator==(const Stop&) const = default;
    };

    // The points between the card's inside (0) and its edge (1) with the paper's opacity
    // there: clear, nine tenths at 0.45 × (1 − f), opaque from 1 − f, where f is the solid
    // band's share of the height, at most 0.95.
    static std::array<Stop, 4> stops(double height, double solid);

    EdgeFade(Edge edge, QWidget* parent);

    double solid() const { return solid_; }
    void setSolid(double solid);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Edge edge_;
    double solid_ = 0;
};

}  // namespace ostrel
