#pragma once

// The multi-line plain-text field prompts are written in, held to 4000 characters.

#include <QPlainTextEdit>

#include <functional>
#include <optional>

namespace ostrel {

// The field prompts are written in: plain text on a rounded paper-white shape with a focus
// border and a placeholder, never more than 4000 characters. Every change that inserts
// text (typing, paste, drop, an input method's commit, replacing a selection) passes the
// cap; what does not fit beeps and only the part that fits goes in, as one ordinary edit
// of the field's own undo history. That history is the field's alone: the window's undo
// stack never sees it, and the Edit menu reaches it through undo() and redo() while the
// field has focus. Tab and Shift+Tab move focus; Return and Shift+Return start a new line;
// Escape calls `onCancel` when there is one; Ctrl+Return is left to the window. Lines wrap
// at words, and anywhere inside a word longer than a line (`PromptFieldLayout`).
class PromptField : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit PromptField(QString placeholder, QWidget* parent = nullptr);

    // The field's exact characters, lines separated by line feeds.
    QString text() const;
    // Text from outside: shown whole even past the limit; the field's undo history is
    // emptied. Setting the text the field already holds touches nothing.
    void setText(const QString& text);
    const QString& placeholder() const { return placeholder_; }
    // The characters (grapheme clusters) of the text, as the cap and a count see them:
    // counted once after each change, however often asked.
    size_t characters() const;

    // Take the keyboard once, on the first show.
    void setFocusOnAppear(bool focus) { wantsInitialFocus_ = focus; }
    // Called after every change the user makes, with the new text.
    std::function<void(const QString&)> onTextEdited;
    std::function<void()> onEndEditing;
    std::function<void()> onCancel;
    // How a refused change is heard; the desktop's beep unless replaced.
    std::function<void()> beep;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Puts `inserted` in place of `cursor`'s selection when it fits; otherwise beeps and
    // inserts the part that fits. True when the caller may let the change go as proposed.
    bool admits(const QTextCursor& cursor, const QString& inserted);
    bool admitsDeletion(QKeyEvent* event);
    void insertFitting(const QString& inserted);
    void applyColors();
    // Draws the paragraphs in view when colour emoji among them are stood in for (the editor
    // would draw the stand-ins); false, drawing nothing, when none are.
    bool drawsStandIns(const QRect& exposed);

    QString placeholder_;
    bool wantsInitialFocus_ = false;
    bool settingText_ = false;
    mutable std::optional<size_t> characters_;
};

}  // namespace ostrel
