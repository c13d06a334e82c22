#pragma once

// The frame of the kit's gallery screens: a page on the window background with one
// captioned row of examples after another.

#include <QWidget>

#include <initializer_list>

class QVBoxLayout;

namespace ostrel::shots {

class Gallery : public QWidget {
    Q_OBJECT
public:
    explicit Gallery(QWidget* parent = nullptr);

    // A caption and, beneath it, the widgets side by side (each shown at its own size).
    void addRow(const QString& caption, std::initializer_list<QWidget*> widgets);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_;
};

}  // namespace ostrel::shots
