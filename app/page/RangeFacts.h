#pragma once

// The inspector's section on the current date range: its dates and counts and who speaks,
// a note when the transcript leaves messages of the range out, and the transcript as a file
// to drag into another application.

#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class AppModel;
class RollingNumber;

class RangeFacts : public QWidget {
    Q_OBJECT
public:
    explicit RangeFacts(AppModel& model, QWidget* parent = nullptr);

    // The value shown for the fact `label` ("Messages", "Dates", …), none when not shown.
    RollingNumber* value(const QString& label) const;

private:
    class FactRow;

    void refresh();

    AppModel& model_;
    QWidget* facts_;
    QVBoxLayout* factsLayout_;
    std::vector<FactRow*> rows_;
    QWidget* skipped_;
    QLabel* skippedText_;
};

}  // namespace ostrel
