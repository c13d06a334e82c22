#pragma once

// The folded header: one clickable line with the range, the chosen AI, the fit and the
// count of flagged items; a click unfolds the header.

#include <QAbstractButton>

namespace ostrel {

class AppModel;
class PageChrome;
class PressScaleEffect;

class CompactLine final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int lineHeight = 34;

    CompactLine(AppModel& model, PageChrome& chrome, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    PageChrome& chrome_;
    PressScaleEffect* pressScale_;
};

}  // namespace ostrel
