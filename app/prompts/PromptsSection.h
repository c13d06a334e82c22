#pragma once

// A titled group of the Prompts tab: a title line with an optional accessory, a card
// holding the content, and an optional footer under it.

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class SetupCard;

// A titled group of the Prompts tab: its title in headline type with an accessory at the
// trailing end of the title line, a card with the content, and a footer in caption type.
class PromptsSection : public QWidget {
    Q_OBJECT

public:
    PromptsSection(const QString& title, QWidget* accessory = nullptr, QWidget* parent = nullptr);

    // The card's column, where the content goes.
    QVBoxLayout* content() const { return content_; }
    void setFooter(const QString& footer);
    QString footer() const;

private:
    SetupCard* card_;
    QVBoxLayout* content_;
    QLabel* footer_;
};

// A hairline between two rows of a card.
QWidget* promptsRowDivider(QWidget* parent);

}  // namespace ostrel
