#pragma once

// The sensitive-data line at the foot of the full header: how many flagged items are
// still unredacted, or how many redactions the transcript carries and that the user is
// the final reviewer; "Review" and "Redact All" while the inspector is closed.

#include <QWidget>

#include <functional>

class QLabel;

namespace ostrel {

class AppModel;
class CopperLinkButton;
class HeroButton;
class ShieldLine;

class FoundLine final : public QWidget {
    Q_OBJECT
public:
    FoundLine(AppModel& model, bool inspectorOpen, std::function<void()> onReview, QWidget* parent = nullptr);

    void setInspectorOpen(bool open);
    QString statusText() const;
    CopperLinkButton* reviewButton() const { return review_; }
    HeroButton* redactAllButton() const { return redactAll_; }

private:
    void refresh();

    AppModel& model_;
    bool inspectorOpen_;
    std::function<void()> onReview_;
    ShieldLine* status_;
    CopperLinkButton* review_;
    HeroButton* redactAll_;
    QString text_;
    bool flagged_ = false;
};

}  // namespace ostrel
