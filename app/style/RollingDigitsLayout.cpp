// Where each character of a rolling text stands before and after a change.

#include "app/style/RollingDigits.h"

namespace ostrel {

namespace {

// A grouping or decimal mark counts as part of a number only between two digits.
bool isNumberMark(QChar c)
{
    return c == u',' || c == u'.' || c == QChar(0x00A0) || c == QChar(0x202F) || c == u'\'';
}

// A stretch of text that is all number or all words; runsOf makes none empty, and neighbours
// differ in kind.
struct TextRun {
    bool number;
    QString text;
};

// Starts a new run at each change of kind: "1,234 of 20." gives "1,234", " of ", "20" and ".", the
// last mark standing alone because no digit follows it.
std::vector<TextRun> runsOf(const QString& text)
{
    std::vector<TextRun> result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool inNumber = c.isDigit() || (isNumberMark(c) && i > 0 && text[i - 1].isDigit() && i + 1 < text.size() &&
                                              text[i + 1].isDigit());
        if (result.empty() || result.back().number != inNumber)
            result.push_back({inNumber, {}});
        result.back().text.append(c);
    }
    return result;
}

// Fills the shorter text up with null characters, in front if fromTheEnd is set: "99" to "100"
// then gives (null, 1), (9, 0), (9, 0), and otherwise (9, 1), (9, 0), (null, 0).
void lineUp(std::vector<RollingDigits::Slot>& out, const QString& from, const QString& to, bool fromTheEnd)
{
    const qsizetype length = std::max(from.size(), to.size());
    const qsizetype fromPad = fromTheEnd ? length - from.size() : 0;
    const qsizetype toPad = fromTheEnd ? length - to.size() : 0;
    for (qsizetype i = 0; i < length; ++i) {
        const qsizetype f = i - fromPad;
        const qsizetype t = i - toPad;
        out.push_back({f >= 0 && f < from.size() ? from[f] : QChar(), t >= 0 && t < to.size() ? to[t] : QChar()});
    }
}

}  // namespace

// Runs are paired by position, so both texts need the same kinds in the same order: "9 of 10" and
// "10 of 10" match, "9 of 10" and "Done" do not.
std::vector<RollingDigits::Slot> RollingDigits::arrange(const QString& from, const QString& to)
{
    const std::vector<TextRun> before = runsOf(from);
    const std::vector<TextRun> after = runsOf(to);
    bool sameShape = before.size() == after.size();
    for (size_t i = 0; sameShape && i < before.size(); ++i)
        sameShape = before[i].number == after[i].number;
    std::vector<Slot> result;
    if (!sameShape) {
        lineUp(result, from, to, false);
        return result;
    }
    for (size_t i = 0; i < before.size(); ++i)
        lineUp(result, before[i].text, after[i].text, before[i].number);
    return result;
}

}  // namespace ostrel
