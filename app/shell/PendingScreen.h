#pragma once

// The stand-in for a screen that is not built yet: it names the view it stands for and,
// for a failure, shows the title and the failure's message.

#include "app/style/DynamicColor.h"

#include <QWidget>

#include <optional>

namespace ostrel {

class ToneLabel;

class PendingScreen : public QWidget {
    Q_OBJECT
public:
    PendingScreen(const QString& title, const QString& message = {}, QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& message);
    QString title() const;
    QString message() const;
    // A fill of its own (the sidebar's); none: the window shows through.
    void setBackground(std::optional<DynamicColor> color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DynamicColor> background_;
    ToneLabel* title_;
    ToneLabel* message_;
};

}  // namespace ostrel
