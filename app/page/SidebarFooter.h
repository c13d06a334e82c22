#pragma once

// The sidebar's last line: a turning mark and the line saying so while the database is
// being replaced or the search index is built, else a lock and the privacy line; read as
// its text alone.

#include <QWidget>

class QVariantAnimation;

namespace ostrel {

class AppModel;

class SidebarFooter final : public QWidget {
    Q_OBJECT
public:
    explicit SidebarFooter(AppModel& model, QWidget* parent = nullptr);

    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    // Something is under way: the mark turns.
    bool working() const;
    // Where the turning mark or the lock is drawn.
    QRectF markRect() const;

    AppModel& model_;
    QVariantAnimation* turn_;
};

}  // namespace ostrel
