/*
 * Finds Mac key combinations in a text and writes the desktop's key names in their place. One
 * scanner serves both the replacement and the listing, so the two agree on what a combination is.
 * The resolver sits in a process-wide slot that install overwrites. Rewording comes before the key
 * replacement, so combinations brought in by the reworded text are handled too.
 */
#include "app/tour/HelpKeys.h"

#include "app/style/KeyNames.h"

#include "ostrelkit/platform/PlatformTexts.h"

#include <QStringList>

namespace ostrel::HelpKeys {

namespace {

bool isModifierMark(QChar c)
{
    return c == QChar(0x2303) || c == QChar(0x2325) || c == QChar(0x21E7) || c == QChar(0x2318);
}

Resolver& slot()
{
    static Resolver resolver;
    return resolver;
}

// Calls `each(start, length)` for every combination of `text`, in order.
template <typename Each>
void forEachCombination(const QString& text, Each&& each)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isModifierMark(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isModifierMark(text[end]))
            ++end;
        // The key itself: one character that is not a space ("⌫", ",", "T").
        if (end < text.size() && !text[end].isSpace()) {
            // A key stored as a surrogate pair takes two units, and both must be replaced or half
            // a character would stay behind. For "⌥⌘T" at 0, end is 2 and keyLength 1, so each
            // gets (0, 3).
            const qsizetype keyLength = text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
            each(i, end + keyLength - i);
            i = end + keyLength;
        } else {
            // Marks without a key are skipped as one run; end is past i here, so the loop still
            // advances.
            i = end;
        }
    }
}

}  // namespace

void install(Resolver resolver)
{
    slot() = std::move(resolver);
}

const Resolver& installed()
{
    return slot();
}

QString withNativeKeys(const QString& text, const Resolver& resolver)
{
    QString out;
    // Where the unwritten part of the text begins. A combination without keys leaves it alone, so
    // its Mac text goes out with the next piece.
    qsizetype copied = 0;
    forEachCombination(text, [&](qsizetype start, qsizetype length) {
        const QString mac = text.mid(start, length);
        const std::optional<QKeySequence> keys = resolver ? resolver(mac) : std::nullopt;
        if (!keys || keys->isEmpty())
            return;
        out += QStringView(text).mid(copied, start - copied);
        out += keyNames(*keys);
        copied = start + length;
    });
    out += QStringView(text).mid(copied);
    return out;
}

QStringList macCombinations(const QString& text)
{
    QStringList found;
    forEachCombination(text, [&](qsizetype start, qsizetype length) { found.append(text.mid(start, length)); });
    return found;
}

QString localized(const QString& text, const Resolver& resolver)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view reworded = platformText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    return withNativeKeys(QString::fromUtf8(reworded.data(), static_cast<qsizetype>(reworded.size())), resolver);
}

QString localized(const QString& text)
{
    return localized(text, installed());
}

}  // namespace ostrel::HelpKeys
