#pragma once

// The live preview beside the Transcript and Sensitive Data settings: a sample
// conversation rendered by the real transcript engine with the user's current settings,
// coloured like the raw transcript view, one line per row. A settings change animates only
// the lines that come or go.

#ifndef Q_MOC_RUN
#include "app/style/ColorScheme.h"

#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/scrubbing/ScrubberCategorySet.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"
#include "ostrelkit/transcript/TranscriptTrimOptions.h"
#endif

#include <QList>
#include <QPointer>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace ostrel {

class AppModel;

class SettingsPreview : public QWidget {
    Q_OBJECT
public:
    enum class Sample { group, sensitive };

    // One line of a rendering: unique within it ("text#n"), with its styling.
    struct Line {
        QString id;
        QString text;
        QList<QTextLayout::FormatRange> formats;
        bool operator==(const Line& other) const { return id == other.id && text == other.text && formats == other.formats; }
    };

    // The five settings a preview follows; no other setting changes it.
    struct Inputs {
        Transcript::TrimOptions trim;
        bool anonymizeSpeakers = false;
        bool showSystemEvents = true;
        ScrubberCategorySet enabledScrubbers;
        SecretCategorySet enabledDetectors;

        static Inputs of(const AppModel& model);
        bool operator==(const Inputs&) const = default;
    };

    // The colouring of a rendered text in one appearance: runs over its UTF-16 units. The
    // raw transcript view's unless set; none leaves the preview unstyled.
    using Colorizer = std::function<QList<QTextLayout::FormatRange>(
        const QString& text, const Transcript::RenderResult& result, ColorScheme scheme)>;

    SettingsPreview(AppModel& model, Sample sample, QWidget* parent = nullptr);

    // The colourer every preview uses from now on.
    static void setColorizer(Colorizer colorizer);
    static const Colorizer& colorizer();

    // The sample rendered with `inputs`, line by line; no lines without a render result.
    static std::vector<Line> lines(Sample sample, const Inputs& inputs, const Colorizer& colorizer = {},
                                   ColorScheme scheme = ColorScheme::light);
    // Splits a styled text at its line feeds (terminators left out); an empty line becomes
    // one unstyled space so it keeps its height.
    static std::vector<Line> splitLines(const QString& text, const QList<QTextLayout::FormatRange>& formats);
    // The colourer's runs as the preview draws them: the monospaced face at the run's size
    // (12 without one), semibold for a bold run, its colours, a strike-out when struck;
    // nothing else. A run outside the text is dropped.
    static QList<QTextLayout::FormatRange> converted(const QString& text, const QList<QTextLayout::FormatRange>& runs);

    Sample sample() const { return sample_; }
    const std::vector<Line>& shownLines() const { return lines_; }
    // Renders again from the model's settings.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Coloured again on showing, for the window's appearance may have changed meanwhile.
    void showEvent(QShowEvent* event) override;
    // Coloured again when the window takes another scheme (its palette changes with it).
    void changeEvent(QEvent* event) override;

private:
    void apply(std::vector<Line> lines);

    AppModel& model_;
    Sample sample_;
    std::vector<Line> lines_;
    ColorScheme scheme_ = ColorScheme::light;  // the one the lines are coloured for
    QVBoxLayout* stack_;
    QWidget* sheet_;
};

// The preview's header ("Preview" over "What the AI receives") and footer, shared with the
// prompt placement preview.
QWidget* makePreviewHeader(QWidget* parent);
QWidget* makePreviewFooter(const QString& text, const QString& symbol, QWidget* parent);

}  // namespace ostrel
