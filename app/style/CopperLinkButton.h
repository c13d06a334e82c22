#pragma once

// A button that reads as a link: its label in the surrounding font and the accent colour,
// dimmed to 60 % while pressed (moving with the snap spring), no press scale; a disabled one
// is grey text that no longer looks clickable.

#include <QAbstractButton>

namespace ostrel {

class MotionValue;

class CopperLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CopperLinkButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    double labelOpacity() const;
    // The label's colour: the accent, or the secondary text colour at half strength while
    // disabled.
    QColor labelColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    MotionValue* opacity_;
};

}  // namespace ostrel
