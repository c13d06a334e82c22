#pragma once

// The inspector's section on the current date range: its dates and counts and who speaks,
// a note when the transcript leaves messages of the range out, and the transcript as a file
// to drag into another application.

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class AppModel;

class RangeFacts : public QWidget {
    Q_OBJECT
public:
    explicit RangeFacts(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    QWidget* fact(const QString& label, const QString& value);

    AppModel& model_;
    QWidget* facts_;
    QVBoxLayout* factsLayout_;
    QWidget* skipped_;
    QLabel* skippedText_;
};

}  // namespace ostrel
