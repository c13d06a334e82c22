#pragma once

// The character count beside a prompt field.

#include <QLabel>

namespace ostrel {

// The character count beside a prompt field: empty until the text comes within 400
// characters of the limit, then "3,650 of 4,000" in caption type, in the
// over-limit colour from the limit on.
class PromptCount : public QLabel {
    Q_OBJECT

public:
    explicit PromptCount(size_t limit = 4000, QWidget* parent = nullptr);
    // The text whose characters are counted.
    void setCounted(const QString& text);
    // The same for a text already counted (a field's own `characters()`).
    void setCharacters(size_t characters);
    bool over() const { return over_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    size_t limit_;
    bool over_ = false;
};

}  // namespace ostrel
