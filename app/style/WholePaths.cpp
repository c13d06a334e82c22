#include "app/style/WholePaths.h"

namespace ostrel {

namespace {

constexpr QChar joiner(0x2060);

bool startsWord(const QString& text, qsizetype i)
{
    return i == 0 || text[i - 1].isSpace() || text[i - 1] == u'(' || text[i - 1] == u'"' || text[i - 1] == u'\u201C';
}

bool startsPath(const QString& text, qsizetype i)
{
    const QChar c = text[i];
    return c == u'/' || ((c == u'~' || c == u'.') && i + 1 < text.size() && text[i + 1] == u'/');
}

// `text` with a joiner after each hyphen of its paths, and after each "/" when `slashes`.
QString joined(const QString& text, bool slashes)
{
    QString result;
    result.reserve(text.size() + 16);
    bool inPath = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace())
            inPath = false;
        else if (startsWord(text, i))
            inPath = startsPath(text, i);
        result += c;
        // Not after a path's last character: the break after it stays.
        const bool place = (slashes && c == u'/') || c == u'-' || c == u'\u2010';
        if (inPath && place && i + 1 < text.size() && !text[i + 1].isSpace())
            result += joiner;
    }
    return result;
}

}  // namespace

QString withWholePaths(const QString& text)
{
    return joined(text, true);
}

QString withPathBreaks(const QString& text)
{
    return joined(text, false);
}

QStringList pathsIn(const QString& text)
{
    QStringList paths;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!startsWord(text, i) || text[i].isSpace() || !startsPath(text, i))
            continue;
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        // A sentence's own stop or closing mark after the path is not part of it.
        while (end > i + 1 && QStringLiteral(".,;:)\"\u201D").contains(text[end - 1]))
            --end;
        paths.append(text.mid(i, end - i));
        i = end;
    }
    return paths;
}

QString wholePathsHtml(const QString& text)
{
    return withWholePaths(text).toHtmlEscaped();
}

QString withoutJoiners(QString text)
{
    return text.remove(joiner);
}

}  // namespace ostrel
