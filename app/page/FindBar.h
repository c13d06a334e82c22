#pragma once

// The small floating bar that finds text in the open conversation's transcript: a search
// field, the match counter, previous and next, two shortcuts into Settings and a close
// button on one glass capsule. Its matches live in its FindScan and end with the bar; the
// query and the requests live in the window's FindSession.

// Qt's moc needs none of these and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/page/FindScan.h"
#endif

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace ostrel {

class AppModel;
class FindSession;
class GlassPanel;
class SearchTextField;
class SymbolButton;

class FindBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int fieldMinimum = 160;
    static constexpr int fieldMaximum = 240;
    static constexpr int counterMinimum = 62;

    // `onClose` runs when the user closes the bar.
    FindBar(AppModel& model, FindSession& session, FindScan::Services services, std::function<void()> onClose,
            QWidget* parent = nullptr);

    FindScan& scan() const { return *scan_; }
    SearchTextField* field() const { return field_; }
    QLabel* counter() const { return counter_; }
    QAbstractButton* previousButton() const { return previous_; }
    QAbstractButton* nextButton() const { return next_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusField();
    void refresh();

    AppModel& model_;
    FindSession& session_;
    std::function<void()> onClose_;
    FindScan* scan_;
    GlassPanel* panel_;
    SearchTextField* field_;
    SymbolButton* clear_;
    QLabel* counter_;
    QAbstractButton* previous_;
    QAbstractButton* next_;
    bool shownOnce_ = false;
};

}  // namespace ostrel
