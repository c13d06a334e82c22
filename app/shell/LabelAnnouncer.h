#pragma once

// The model's announcements, put into the live status label of the main page that is on
// screen, so that screen readers speak them. Without a page they go nowhere.

#include "app/platform/Announcer.h"

#include <QLabel>
#include <QPointer>

namespace ostrel {

class LabelAnnouncer final : public Announcer {
public:
    void setLabel(QLabel* label) { label_ = label; }
    QLabel* label() const { return label_; }
    void announce(const std::string& text) override;

private:
    QPointer<QLabel> label_;
};

}  // namespace ostrel
