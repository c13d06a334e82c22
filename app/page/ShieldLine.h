#pragma once

// A line of sensitive-data status: the shield (flagged or clear) and a sentence beside it,
// in the size of the place it stands in; the sentence gives way in its middle when asked.

#include "app/style/FontTable.h"

#include <QWidget>

namespace ostrel {

class ShieldLine final : public QWidget {
public:
    struct Look {
        FontRole font;
        double shieldWidth;  // the shield is 14 high
        int textLeft;        // where the sentence starts
        int height;
        bool elides;         // the sentence gives way in its middle when the line is short
    };

    ShieldLine(Look look, QWidget* parent);

    // The sentence is also what screen readers read; the shield is decoration.
    void show(QString text, bool flagged);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, look_.height}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QString text_;
    bool flagged_ = false;
};

}  // namespace ostrel
