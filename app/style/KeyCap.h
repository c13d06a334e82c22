#pragma once

// A keyboard key (or short combination) drawn as a small outlined cap with no fill; light
// when it sits on an accent surface. Silent to screen readers unless given a spoken text.

#include <QString>
#include <QWidget>

#include <optional>

namespace ostrel {

class KeyCap : public QWidget {
    Q_OBJECT
public:
    explicit KeyCap(QString label, bool onAccent = false, std::optional<QString> spoken = std::nullopt,
                    QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    bool onAccent() const { return onAccent_; }
    const std::optional<QString>& spoken() const { return spoken_; }

    // The cap's size: at least 20 × 18, else the label's width plus 5 on each side.
    static QSize capSize(const QString& label);
    QSize sizeHint() const override { return capSize(label_); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool onAccent_;
    std::optional<QString> spoken_;
};

}  // namespace ostrel
