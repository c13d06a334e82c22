#pragma once

// The kit's search field: a rounded field on the panel's paper with an edge that shows on
// any paper, a magnifying glass before the text, and the accent's ring while it has the
// keyboard. A plain line edit to screen readers and the keyboard.

#include <QLineEdit>

namespace ostrel {

class SearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
};

}  // namespace ostrel
