#pragma once

// A row of small setup cards, each a symbol, a title and a sentence, with an optional
// caption under them.

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace ostrel {

class OnboardingRows : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        QString title;
        QString detail;
    };

    OnboardingRows(std::vector<Row> rows, std::optional<QString> caption, QWidget* parent = nullptr);

    // The delay after which row `index`'s symbol draws in, in seconds.
    static double symbolDelay(int index);
};

// The two rows about Messages in iCloud of the tip step.
class ICloudRows : public OnboardingRows {
    Q_OBJECT
public:
    explicit ICloudRows(std::optional<QString> caption, QWidget* parent = nullptr);
};

}  // namespace ostrel
