// The search over the help articles: every word of the query must occur in the article,
// with letter case and accents ignored the same way in every language.

#include "app/tour/HelpLibrary.h"

#include "ostrelkit/base/Text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ostrel::HelpLibrary {

namespace {

// Accents off (canonical decomposition, non-spacing marks dropped), then full case folding.
icu::UnicodeString folded(const QString& text)
{
    icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    // Looking up the normalizer or running it may fail; either way the source text goes on from
    // here, so letter case is still folded.
    if (U_FAILURE(status))
        decomposed = source;
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 scalar = decomposed.char32At(i);
        // Decomposition turns "É" into "E" and a combining accent; the accent is dropped here and
        // the folding below makes "e" of the rest. Full folding can lengthen a text: "ß" becomes
        // "ss", so "STRASSE" finds "Straße".
        if (u_charType(scalar) != U_NON_SPACING_MARK)
            bare.append(scalar);
        i += U16_LENGTH(scalar);
    }
    return bare.foldCase(U_FOLD_CASE_DEFAULT);
}

// Cuts the query at white space. Runs of it, and white space at either end, give no empty piece: "
// undo   redact " becomes "undo" and "redact".
QStringList words(const QString& query)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < query.size();) {
        char32_t scalar = query[i].unicode();
        qsizetype length = 1;
        if (query[i].isHighSurrogate() && i + 1 < query.size() && query[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(query[i], query[i + 1]);
            length = 2;
        }
        if (isWhitespaceOrNewline(scalar)) {
            if (!current.isEmpty())
                out.append(current);
            current.clear();
        } else {
            current += QStringView(query).mid(i, length);
        }
        i += length;
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

// Matches parts of words, in any order: "redact" is found in "unredacted". Both sides must be
// folded beforehand, as indexOf compares them unit by unit.
bool holdsAll(const icu::UnicodeString& haystack, const std::vector<icu::UnicodeString>& needles)
{
    for (const icu::UnicodeString& needle : needles)
        if (haystack.indexOf(needle) < 0)
            return false;
    return true;
}

}  // namespace

std::vector<HelpArticle> search(const QString& query, const std::vector<HelpArticle>& articles)
{
    const QStringList pieces = words(query);
    if (pieces.isEmpty())
        return articles;
    std::vector<icu::UnicodeString> needles;
    needles.reserve(static_cast<size_t>(pieces.size()));
    for (const QString& piece : pieces)
        needles.push_back(folded(piece));

    std::vector<HelpArticle> inTitle;
    std::vector<HelpArticle> inText;
    for (const HelpArticle& article : articles) {
        QString text = article.title;
        for (const QString& paragraph : article.paragraphs)
            text += QLatin1Char('\n') + paragraph;
        // The marks go so that a word they cut, as in "un**do**", is still found as "undo". The
        // line breaks added above keep a word from matching across two paragraphs.
        text.remove(QStringLiteral("**"));
        if (!holdsAll(folded(text), needles))
            continue;
        // The test above lets the words be spread over title and paragraphs; this one wants them
        // all in the title. Both groups keep the order of `articles`.
        if (holdsAll(folded(article.title), needles))
            inTitle.push_back(article);
        else
            inText.push_back(article);
    }
    inTitle.insert(inTitle.end(), inText.begin(), inText.end());
    return inTitle;
}

}  // namespace ostrel::HelpLibrary
