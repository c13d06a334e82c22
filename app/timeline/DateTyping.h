#pragma once

// Lets a whole date be typed over a date field's selected text, section by section, as it reads.

#include <QDate>
#include <QObject>

class QDateEdit;
class QKeyEvent;

namespace ostrel {

// Watches date fields so that a date typed in the form the field shows lands whole. Qt's
// date field alone loses digits of such a date: a key typed over the whole selected text
// (after Ctrl+A) is refused, a separator typed after a section that has already moved on
// by itself skips the next section, and a section's first digit is refused when, with the
// other sections as they stand, the date would leave the field's range. Here the first key
// over the whole text goes to the first section; the separator after a section that moved
// on is taken as already typed; and while a date is typed over the whole text, the range
// is widened to the whole years it spans, to be applied again (the date kept inside it)
// when the typing ends: on Return, when the field loses focus, or on finish().
class DateTyping : public QObject {
    Q_OBJECT

public:
    explicit DateTyping(QObject* parent = nullptr) : QObject(parent) {}

    void watch(QDateEdit* edit);
    // Ends a date being typed: its field's own range again, the date kept inside it.
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key is taken here and must not reach the field.
    bool typed(QDateEdit* edit, const QKeyEvent& key);

    QDateEdit* typingIn_ = nullptr;
    QDate lowest_;
    QDate highest_;
    QDateEdit* lastEdit_ = nullptr;
    int lastSection_ = -1;
    bool lastWasDigit_ = false;
};

}  // namespace ostrel
