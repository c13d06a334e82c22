// The preview's lines: the sample through the transcript engine, coloured, split and
// converted to the preview's styling.

#include "app/shell/SettingsPreview.h"

#include "app/model/AppModel.h"
#include "app/reading/ReadingStyle.h"
#include "app/readingcore/ColoredTranscript.h"
#include "app/shell/SettingsPreviewSample.h"

#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/transcript/Export.h"

#include <QFontDatabase>

#include <map>

namespace ostrel {

namespace {

// The raw transcript view's own colouring.
QList<QTextLayout::FormatRange> rawColours(const QString&, const Transcript::RenderResult& result, ColorScheme scheme)
{
    // The text argument goes unused: the result carries its own text along with the marks for
    // redactions and highlights.
    const StyledText styled =
        TranscriptColorizer::colorize(result.text(), result.redactedMarks(), result.highlightMarks());
    return ReadingStyle::formats(styled, UnitRange{0, styled.length()}, scheme);
}

SettingsPreview::Colorizer& sharedColorizer()
{
    // Built on first use and shared by the previews. Replacing it redraws nothing: a preview picks
    // up the new colourer at its next refresh().
    static SettingsPreview::Colorizer colorizer = rawColours;
    return colorizer;
}

QFont monospaced(qreal pixelSize, bool semibold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size is cut to whole pixels: 12.8 becomes 12.
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    return font;
}

}  // namespace

SettingsPreview::Inputs SettingsPreview::Inputs::of(const AppModel& model)
{
    // Filled by position, so the order here must follow the fields of Inputs; the two bools could
    // be swapped without a compile error.
    return Inputs{model.trim(), model.anonymizeSpeakers(), model.showSystemEvents(), model.enabledScrubbers(),
                  model.enabledDetectors()};
}

void SettingsPreview::setColorizer(Colorizer colorizer)
{
    sharedColorizer() = std::move(colorizer);
}

const SettingsPreview::Colorizer& SettingsPreview::colorizer()
{
    return sharedColorizer();
}

std::vector<SettingsPreview::Line> SettingsPreview::lines(Sample sample, const Inputs& inputs,
                                                          const Colorizer& colorizer, ColorScheme scheme)
{
    const bool group = sample == Sample::group;
    Export::Scope scope;
    scope.trim = inputs.trim;
    scope.anonymizeSpeakers = inputs.anonymizeSpeakers;
    scope.showSystemEvents = inputs.showSystemEvents;
    scope.enabledScrubbers = inputs.enabledScrubbers;
    scope.enabledDetectors = inputs.enabledDetectors;
    scope.knownNames = group ? PreviewSample::groupNames() : PreviewSample::sensitiveNames();

    // The request holds a pointer to this set, so it must outlive the render() call below.
    const RedactionSet none;
    Export::RecordRender request;
    request.records = group ? PreviewSample::groupRecords() : PreviewSample::sensitiveRecords();
    request.number = group ? std::string() : PreviewSample::sensitiveNumber();
    request.formats = {Export::Format::txt};
    request.scope = scope;
    request.redactions = &none;
    request.detect = true;
    if (group) {
        request.group = PreviewSample::group();
        request.systemEvents = PreviewSample::events();
    }
    request.threads = 1;
    const Export::Rendered rendered = Export::render(request);
    // No result gives no lines, and apply() then lets the shown ones leave.
    if (!rendered.result)
        return {};
    const QString text = QString::fromStdU16String(rendered.result->text());
    // Calling an empty std::function throws, so a missing colourer gives no runs and the lines
    // fall back to the base face.
    const QList<QTextLayout::FormatRange> runs = colorizer ? colorizer(text, *rendered.result, scheme) : QList<QTextLayout::FormatRange>{};
    return splitLines(text, converted(text, runs));
}

std::vector<SettingsPreview::Line> SettingsPreview::splitLines(const QString& text,
                                                               const QList<QTextLayout::FormatRange>& formats)
{
    std::vector<Line> result;
    // Counts equal texts so far, to number them: "a", "", "a" get the ids "a#0", "#0", "a#1". When
    // one of several equal lines goes, the highest number is missing, so the last of them leaves,
    // whichever it was.
    std::map<QString, int> seen;
    qsizetype start = 0;
    // A final line feed starts no further line, and an empty text gives none.
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        qsizetype contentEnd = end;
        // Drops a carriage return at the line's end; the first test keeps an empty line from
        // looking at the unit before its start.
        if (contentEnd > start && text.at(contentEnd - 1) == QLatin1Char('\r'))
            --contentEnd;
        Line line;
        line.text = text.mid(start, contentEnd - start);
        int& count = seen[line.text];
        // The id is built before an empty text turns into a space, so "#0" stays apart from the "
        // #0" of a line that holds a space.
        line.id = line.text + QLatin1Char('#') + QString::number(count);
        ++count;
        if (line.text.isEmpty()) {
            line.text = QStringLiteral(" ");
        } else {
            for (const QTextLayout::FormatRange& range : formats) {
                // Clips the run to this line and counts it from the line's start: in "ab\ncd" a
                // run from 1 to 4 becomes 1 to 2 in the first line and 0 to 1 in the second.
                const qsizetype from = std::max<qsizetype>(range.start, start);
                const qsizetype to = std::min<qsizetype>(range.start + range.length, contentEnd);
                if (from < to)
                    line.formats.append({static_cast<int>(from - start), static_cast<int>(to - from), range.format});
            }
        }
        result.push_back(std::move(line));
        start = next;
    }
    return result;
}

QList<QTextLayout::FormatRange> SettingsPreview::converted(const QString& text,
                                                           const QList<QTextLayout::FormatRange>& runs)
{
    QList<QTextLayout::FormatRange> result;
    for (const QTextLayout::FormatRange& run : runs) {
        if (run.start < 0 || run.length <= 0 || run.start + run.length > text.size())
            continue;
        const QTextCharFormat& source = run.format;
        QTextCharFormat format;
        const bool hasFont = source.hasProperty(QTextFormat::FontPixelSize) ||
                             source.hasProperty(QTextFormat::FontPointSize) || source.hasProperty(QTextFormat::FontWeight);
        // A pixel size wins over a point size, whose number is taken as pixels.
        const qreal size = source.hasProperty(QTextFormat::FontPixelSize) ? source.intProperty(QTextFormat::FontPixelSize)
                           : source.hasProperty(QTextFormat::FontPointSize) ? source.fontPointSize()
                                                                            : 12;
        // The colourer sets day headers semibold; the font manager counts that as bold.
        const bool bold = hasFont && source.fontWeight() >= QFont::DemiBold;
        // The font goes in first: setFont() writes the font properties, the strike-out among them,
        // and would undo a strike-out set before it.
        format.setFont(monospaced(size, bold));
        if (source.hasProperty(QTextFormat::ForegroundBrush))
            format.setForeground(source.foreground());
        if (source.hasProperty(QTextFormat::BackgroundBrush))
            format.setBackground(source.background());
        if (source.fontStrikeOut())
            format.setFontStrikeOut(true);
        result.append({run.start, run.length, format});
    }
    return result;
}

}  // namespace ostrel
