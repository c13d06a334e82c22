#pragma once

// The kit's search field: a rounded field on the panel's paper with an edge that shows on
// any paper, a magnifying glass before the text, and the accent's ring while it has the
// keyboard; its clear button is the kit's own mark, drawn in the secondary text colour and
// named "Clear search". A plain line edit to screen readers and the keyboard, which tells them
// it has the keyboard before it tells them of its caret and selection.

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
    void focusInEvent(QFocusEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColors();
};

}  // namespace ostrel
