#pragma once

// The transcript's vertical scroll bar: a change of its range or value repaints it only when
// what it draws changes (the thumb's place and length, or whether it stands at an end), so
// the heights that arrive in the background while the thumb stands still cost no paint.

#include <QRect>
#include <QScrollBar>

namespace ostrel {

class TranscriptScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit TranscriptScrollBar(QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect thumb;
        bool atStart = false;
        bool atEnd = false;
        bool scrollable = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    Look drawn_;
    bool painted_ = false;
};

}  // namespace ostrel
