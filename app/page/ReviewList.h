#pragma once

// The inspector's review section: a summary of the flagged and redacted items, the first
// eight of them as rows that jump to the item and redact it or put it back, a note of the
// rest, Redact All from two flagged items, and links to the detector settings and to help.

// Qt's moc needs none of these and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/page/ReviewListItems.h"
#include "ostrelkit/redaction/Redaction.h"

#include <cstdint>
#include <string>
#include <vector>
#endif

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class AppModel;
class CopperLinkButton;
class HeroButton;
class ShieldLine;

class ReviewList : public QWidget {
    Q_OBJECT
public:
    using Item = ReviewListItem;

    explicit ReviewList(AppModel& model, QWidget* parent = nullptr);

    // The rows of the model's current render in transcript order, the first `limit` of them.
    std::vector<Item> items(size_t limit = SIZE_MAX) const;
    QString summary() const;

private:
    void refresh();
    // One row; `repeat` tells it apart from rows read alike (", 2 of 3").
    QWidget* row(const Item& item, const std::string& repeat);
    void act(const Item& item, const std::vector<Redaction>& redacts);

    AppModel& model_;
    ShieldLine* summaryRow_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QLabel* more_;
    HeroButton* redactAll_;
};

}  // namespace ostrel
