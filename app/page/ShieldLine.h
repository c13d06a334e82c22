#pragma once

// A line of sensitive-data status: the shield (flagged or clear) and a sentence beside it,
// in the size of the place it stands in. Where asked, a sentence too long for the line goes
// on under it, broken between its items.

#include "app/style/FontTable.h"

#include <QStringList>
#include <QWidget>

namespace ostrel {

class ShieldLine final : public QWidget {
public:
    struct Look {
        FontRole font;
        double shieldWidth;  // the shield is 14 high
        int textLeft;        // where the sentence starts
        int height;
        // A sentence too long for its width goes on in further lines, broken after its colon
        // and its commas, so that no item is cut; an item longer than a whole line gives way
        // in its middle.
        bool breaksBetweenItems;
    };

    ShieldLine(Look look, QWidget* parent);

    // The sentence is also what screen readers read; the shield is decoration.
    void show(QString text, bool flagged);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, look_.height}; }
    bool hasHeightForWidth() const override { return look_.breaksBetweenItems; }
    int heightForWidth(int width) const override;
    // The lines the sentence is shown in at the width it has now.
    QStringList shownLines() const { return linesAt(width()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesAt(int width) const;

    Look look_;
    QString text_;
    bool flagged_ = false;
};

}  // namespace ostrel
