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
    return withWholePaths(text).toHtmlEscaped();
}

QString withoutJoiners(QString text)
{
    return text.remove(QChar(0x2060));
}

}  // namespace ostrel
