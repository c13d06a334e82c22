#pragma once

// The sensitive-data warning as the main window shows it while an output waits on it: a
// faint backdrop over the whole window that cancels on a click, and a modal card with the
// count of flagged items, "Review" (Return), "Redact all" when the render has flagged
// spans, the go-ahead and "Cancel" (Escape). What it says and does is the model's.

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QAbstractButton;

namespace ostrel {

class AppModel;

class ExportWarningView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 384;

    // `announce` speaks the heading when the dialog appears; it may be empty. `showInspector`
    // brings the window in line with the stored inspector setting that Review has just
    // turned on; it may be empty.
    ExportWarningView(AppModel& model, std::function<void(const std::string&)> announce,
                      std::function<void()> showInspector = {}, QWidget* parent = nullptr);

    QWidget* card() const { return card_; }
    QLabel* heading() const { return heading_; }
    QAbstractButton* reviewButton() const { return review_; }
    QAbstractButton* redactAllButton() const { return redactAll_; }
    QAbstractButton* goAheadButton() const { return goAhead_; }
    QAbstractButton* cancelButton() const { return cancel_; }

    // Fills whatever holds it: the backdrop is the whole window.
    QSize sizeHint() const override { return {100'000, 100'000}; }

    void review();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void placeCard();

    AppModel& model_;
    std::function<void(const std::string&)> announce_;
    std::function<void()> showInspector_;
    QWidget* card_;
    QLabel* heading_;
    QAbstractButton* review_;
    QAbstractButton* redactAll_;
    QAbstractButton* goAhead_;
    QAbstractButton* cancel_;
    bool announced_ = false;
};

}  // namespace ostrel
