#pragma once

// What the Help window shows, kept for the whole process so that every way into help
// works the same: it sets the selected topic and the search text here, then brings the
// window up. Closing the window keeps both.

#include "app/tourcore/HelpTopic.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel {

class HelpCenter : public QObject {
    Q_OBJECT
public:
    // The one help center of the process, made on first use.
    static HelpCenter& shared();

    explicit HelpCenter(QObject* parent = nullptr);

    std::optional<HelpTopic> selection() const { return selection_; }
    void setSelection(std::optional<HelpTopic> topic);
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    bool hasOpener() const { return static_cast<bool>(opener_); }

    // Stores how to bring up the Help window; only the first call counts.
    void configure(std::function<void()> opener);
    // The owner of the opener is going away: the next configure counts again.
    void forgetOpener() { opener_ = nullptr; }
    // Readies the state before the window shows: a topic clears the search and selects
    // it; none selects the first result of the search when nothing is selected yet.
    void prepare(std::optional<HelpTopic> topic);
    // The search text becomes `text`, its first result the selection; then the window.
    void showResults(const QString& text);
    // The search cleared, `topic` selected, the window brought up.
    void show(HelpTopic topic);
    // The same for a topic's name; any other name does nothing.
    void show(const QString& rawTopic);

signals:
    void selectionChanged();
    void queryChanged();

private:
    void open();

    std::optional<HelpTopic> selection_;
    QString query_;
    std::function<void()> opener_;
};

}  // namespace ostrel
