#pragma once

// A paint device that draws nothing and writes down every command painted on it, so that
// two drawings with the same record draw the same pixels: the key of a picture kept by what
// it draws, whatever code drew it.

#include <QByteArray>
#include <QPaintDevice>

#include <memory>

namespace ostrel {

class DrawingKey final : public QPaintDevice {
public:
    // `size` in device pixels at `ratio` of them per point; painting outside it is written
    // down all the same.
    DrawingKey(QSize size, double ratio);
    ~DrawingKey() override;
    DrawingKey(const DrawingKey&) = delete;
    DrawingKey& operator=(const DrawingKey&) = delete;

    // Every command painted so far, with the painter's state at the time.
    const QByteArray& record() const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize size_;
    double ratio_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace ostrel
