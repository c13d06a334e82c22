#pragma once

// One line of a settings preview: styled monospaced text that wraps (or, in one-line mode, is
// cut with "…"), with the opacity and sideways offset its coming and going animate.

#include "app/shell/SettingsPreview.h"

#include <QWidget>

namespace ostrel {

class MotionValue;

class SettingsPreviewLine : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPreviewLine(SettingsPreview::Line line, QWidget* parent = nullptr);

    const SettingsPreview::Line& line() const { return line_; }
    // Takes a line with the same id whose styling may differ; its place stays.
    void setLine(SettingsPreview::Line line);
    void setFaded(qreal opacity) { opacity_ = opacity; }
    // Kept to one line, cut with "…" where it does not fit, instead of wrapping.
    void setOneLine(bool oneLine);
    // The line as it is drawn at `width`: whole, or cut with "…" in one-line mode.
    SettingsPreview::Line shownAt(int width) const;
    // Slides in from 8 to the left while fading in (fading only under Reduce Motion).
    void enter();
    // Fades out, then deletes itself.
    void leave();
    bool leaving() const { return leaving_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The face of every preview line.
    static QFont baseFont();
    static constexpr qreal lineSpacing = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int layoutHeight(int width) const;

    SettingsPreview::Line line_;
    qreal opacity_ = 1;
    bool oneLine_ = false;
    MotionValue* appear_;  // 0 hidden … 1 in place
    bool slides_ = false;
    bool leaving_ = false;
};

}  // namespace ostrel
