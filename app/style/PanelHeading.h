#pragma once

// A panel's title in headline type with an optional detail line below it in caption type;
// without a detail there is no second line at all.

#include <QWidget>

#include <optional>

namespace ostrel {

class PanelHeading : public QWidget {
    Q_OBJECT
public:
    PanelHeading(const QString& title, std::optional<QString> detail, QWidget* parent = nullptr);

    void setDetail(std::optional<QString> detail);

private:
    class Line;
    Line* title_;
    Line* detail_;
};

}  // namespace ostrel
