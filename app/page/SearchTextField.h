#pragma once

// A bare one-line search input: no frame, background or icons, no typing aids. Up, Down,
// Return and Escape go to its owner instead of the field; the owner keeps the text and
// the list the keys act on.

#include <QLineEdit>

#include <functional>

namespace ostrel {

class SearchTextField final : public QLineEdit {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int)> onMove;  // -1 for Up, +1 for Down
        std::function<void()> onSubmit;   // Return
        std::function<void()> onCancel;   // Escape
    };

    SearchTextField(const QString& placeholder, double fontSize, QWidget* parent = nullptr);

    void setActions(Actions actions) { actions_ = std::move(actions); }
    // The owner's text: a different one replaces the field's and puts the caret at its end.
    void setBoundText(const QString& text);
    // While set, the field takes focus back whenever the owner updates it without focus.
    void setFocused(bool focused);
    bool isFocused() const { return focused_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retakeFocus();
    void applyColors();

    Actions actions_;
    bool focused_ = false;
};

}  // namespace ostrel
