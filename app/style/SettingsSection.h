#pragma once

// A titled card of settings rows: the title (a heading to screen readers) with an optional
// accessory at its trailing end, the rows stacked on a setup card, and an optional footer
// that wraps. Callers put a RowDivider between rows.

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ostrel {

class SetupCard;

class SettingsSection : public QWidget {
    Q_OBJECT
public:
    SettingsSection(const QString& title, std::optional<QString> footer = std::nullopt, QWidget* accessory = nullptr,
                    QWidget* parent = nullptr);

    // Adds a row (or a divider) below the last one.
    void addRow(QWidget* row);
    SetupCard* card() const { return card_; }

private:
    SetupCard* card_;
    QVBoxLayout* rows_;
};

}  // namespace ostrel
