#pragma once

// Numbered instructions on a setup card: one row per step, a badge and the step's text
// (**bold** runs allowed), rows parted by a divider that starts under the texts.

#include "app/style/SetupCard.h"

#include <QStringList>

namespace ostrel {

class SetupLabel;

class SetupSteps : public SetupCard {
    Q_OBJECT
public:
    explicit SetupSteps(const QStringList& steps, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(labels_.size()); }
    SetupLabel* text(int index) const { return labels_.at(index); }

private:
    QList<SetupLabel*> labels_;
};

}  // namespace ostrel
