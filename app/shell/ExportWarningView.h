#pragma once

// The sensitive-data warning as the main window shows it while an output waits on it: a
// faint backdrop over the whole window that cancels on a click, and a modal card with the
// count of flagged items, "Review" (Return), "Redact all" when the render has flagged
// spans, the go-ahead and "Cancel" (Escape). What it says and does is the model's. The
// keyboard enters the card on "Review", and a screen reader speaks the card with it: its
// name, then its heading and its line as the dialog's text.

#include <QWidget>

#include <functional>

class QLabel;
class QAbstractButton;

namespace ostrel {

class AppModel;

class ExportWarningView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 384;

    // `showInspector` brings the window in line with the stored inspector setting that Review
    // has just turned on; it may be empty.
    explicit ExportWarningView(AppModel& model, std::function<void()> showInspector = {}, QWidget* parent = nullptr);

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
    std::function<void()> showInspector_;
    QWidget* card_;
    QWidget* emblem_ = nullptr;
    QLabel* heading_;
    QAbstractButton* review_;
    QAbstractButton* redactAll_;
    QAbstractButton* goAhead_;
    QAbstractButton* cancel_;
};

}  // namespace ostrel
