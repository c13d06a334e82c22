#pragma once

// A blank sheet of page paper laid over the transcript while the copy effect drains its
// snapshot, so that the text seems lifted off the page; under Reduce Motion the page stays.

#include <QPointer>
#include <QWidget>

namespace ostrel {

class DistillStage;

class DrainVeil : public QWidget {
    Q_OBJECT
public:
    // Lives as a child of `page`, covering it, as long as the page does.
    DrainVeil(DistillStage& stage, QWidget* page);

    // Whether the sheet covers the page now.
    static bool covers(bool draining, bool reduceMotion) { return draining && !reduceMotion; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<DistillStage> stage_;
};

}  // namespace ostrel
