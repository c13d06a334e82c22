#pragma once

// The field that fills in the "{topic}" of the selected prompt, on a glass chip beside the
// prompt menu. Every keystroke writes the model's topic; the model debounces the re-render.

#include "app/style/MaterialChip.h"

class QLineEdit;

namespace ostrel {

class AppModel;

class TopicField : public MaterialChip {
    Q_OBJECT
public:
    static constexpr int fieldWidth = 140;

    explicit TopicField(AppModel& model, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintEdge(QPainter& painter, const QRectF& rect) override;

private:
    void showTopic();
    void applyColors();

    AppModel& model_;
    QLineEdit* field_;
};

}  // namespace ostrel
