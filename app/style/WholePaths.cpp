#include "app/style/WholePaths.h"

namespace ostrel {

QString withWholePaths(const QString& text)
{
    static constexpr QChar joiner(0x2060);
    QString result;
    result.reserve(text.size() + 16);
    bool inPath = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool wordStart = i == 0 || text[i - 1].isSpace() || text[i - 1] == u'(' || text[i - 1] == u'"' ||
                               text[i - 1] == u'\u201C';
        if (c.isSpace())
            inPath = false;
        else if (wordStart)
            inPath = c == u'/' || ((c == u'~' || c == u'.') && i + 1 < text.size() && text[i + 1] == u'/');
        result += c;
        // Not after a path's last character: the break after it stays.
        if (inPath && c == u'/' && i + 1 < text.size() && !text[i + 1].isSpace())
            result += joiner;
    }
    return result;
}

QString wholePathsHtml(const QString& text)
{
    static constexpr QChar joiner(0x2060);
    const QString joined = withWholePaths(text);
    QString html;
    qsizetype at = 0;
    while (at < joined.size()) {
        const qsizetype join = joined.indexOf(joiner, at);
        if (join < 0) {
            html += joined.mid(at).toHtmlEscaped();
            break;
        }
        // The path around this joiner: back to its word's start, on to its end.
        qsizetype start = join;
        while (start > at && !joined[start - 1].isSpace())
            --start;
        qsizetype end = join;
        while (end < joined.size() && !joined[end].isSpace())
            ++end;
        html += joined.mid(at, start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"white-space:nowrap\">") +
                joined.mid(start, end - start).remove(joiner).toHtmlEscaped() + QStringLiteral("</span>");
        at = end;
    }
    return html;
}

}  // namespace ostrel
