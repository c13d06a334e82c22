#pragma once

// The small caption above a group of controls, in medium caption type and the secondary
// text colour; screen readers meet it as a heading.

#include <QLabel>

namespace ostrel {

class SectionLabel : public QLabel {
    Q_OBJECT
public:
    explicit SectionLabel(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ostrel
