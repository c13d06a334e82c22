#pragma once

// The gate every insertion into a prompt field passes: how much of a proposed text fits
// under the field's limit of 4000 characters (grapheme clusters).

#include <QStringView>

#include <cstddef>

namespace ostrel {

// How much of a proposed change to a prompt field's text goes in. A change replaces a
// range of the current text with a proposed text; it is taken whole when the text stays
// within the limit, otherwise refused with a beep, and when room is left the first
// characters that fit are inserted in its place. Only changes are checked: a text longer
// than the limit that arrives from outside is kept as it is.
struct PromptCap {
    static constexpr size_t limit = 4000;

    struct Decision {
        bool accepted = true;   // the change goes in as proposed
        bool beep = false;      // refused: the user hears it
        qsizetype fitting = 0;  // when refused: UTF-16 units of the proposed text's first characters to insert instead

        bool operator==(const Decision&) const = default;
    };

    // The change of `length` UTF-16 units at `from` in `current` to `inserted`. Only as
    // many characters of `inserted` are counted as could ever fit, so a huge paste costs
    // what a text of the allowance does.
    static Decision decide(QStringView current, qsizetype from, qsizetype length, QStringView inserted,
                           size_t cap = PromptCap::limit);
    // The same change for a caller that keeps the count of its text: `currentCount`
    // characters, of which `replaced` goes.
    static Decision decide(size_t currentCount, QStringView replaced, QStringView inserted,
                           size_t cap = PromptCap::limit);

    // The characters of a text, as the cap and the count see them.
    static size_t count(QStringView text);
};

}  // namespace ostrel
