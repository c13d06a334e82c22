#pragma once

// "Which AI": one segment per AI target of the catalogue, each its mark with, as the
// caller asks, its name; picking one makes it the model's target.

#include <QWidget>

namespace ostrel {

class AppModel;
class Segments;

class WhichAIControl final : public QWidget {
    Q_OBJECT
public:
    // Which segments show the AI's name beside its mark.
    enum class Names { all, selected, none };

    WhichAIControl(AppModel& model, Names names, QWidget* parent = nullptr);

    Names names() const { return names_; }
    Segments* segments() const { return segments_; }

private:
    void refresh();
    bool showsName(const QString& id) const;

    AppModel& model_;
    Names names_;
    Segments* segments_;
};

}  // namespace ostrel
