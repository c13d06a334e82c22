#pragma once

// A text of the setup pages in one of the kit's colours, resolved at every paint so that
// a change of scheme shows at once; runs marked **like this** are set in semibold.

#include "app/style/DynamicColor.h"

#include <QLabel>

namespace ostrel {

class SetupLabel : public QLabel {
    Q_OBJECT
public:
    SetupLabel(const QString& text, int pixelSize, QFont::Weight weight, DynamicColor color, QWidget* parent = nullptr);

    // Replaces the text; **bold** runs become semibold, the rest is shown as written.
    void setMarkedText(const QString& text);
    QString plainText() const { return plain_; }
    void setColor(DynamicColor color);
    void setCentered(bool centered);

    // "**a** b" → "<b>a</b> b" with the rest escaped; the text without its marks.
    static QString markup(const QString& marked);
    static QString withoutMarks(const QString& marked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor color_;
    QString plain_;
};

}  // namespace ostrel
