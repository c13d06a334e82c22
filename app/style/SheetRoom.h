#pragma once

// The height a sheet has in the layer that shows it over a window: the layer's height less a
// margin above and below. A sheet that would be taller gives up its ornaments and draws its
// parts closer, so that every part of it, its buttons first, stays whole on screen.

#include <QObject>

#include <functional>

class QWidget;

namespace ostrel {

class SheetRoom final : public QObject {
public:
    // The least gap between a sheet and the layer's top and bottom edges.
    static constexpr int margin = 16;

    // Calls `changed` with the room whenever `sheet` is put into a layer and whenever that
    // layer changes its height, before the layer places the sheet again.
    SheetRoom(QWidget& sheet, std::function<void(int room)> changed);

    // The room now; none (a very large height) while the sheet stands alone.
    int height() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget& sheet_;
    std::function<void(int)> changed_;
    QWidget* layer_ = nullptr;
};

}  // namespace ostrel
