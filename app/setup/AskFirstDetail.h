#pragma once

// The ask step's detail: four cards, one per built-in prompt, of which at most one is
// chosen, and a note that the choice is optional. It keeps no choice of its own: it shows
// the one it is given and reports clicks.

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class AskFirstDetail : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        const char* id;
        const char* symbol;
        const char* title;
        const char* detail;
    };
    using OnSelect = std::function<void(const std::optional<std::string>& id)>;

    AskFirstDetail(std::optional<std::string> selected, OnSelect onSelect, QWidget* parent = nullptr);

    static const std::vector<Choice>& choices();
    // What a click on `clicked` reports: nothing when it was the chosen card, else its id.
    static std::optional<std::string> afterClick(const std::optional<std::string>& selected, const std::string& clicked);

    void setSelected(std::optional<std::string> selected);
    QList<QAbstractButton*> cards() const { return cards_; }
    // The card of the choice made; none while nothing is chosen.
    QAbstractButton* chosenCard() const;

private:
    std::optional<std::string> selected_;
    OnSelect onSelect_;
    QList<QAbstractButton*> cards_;
};

}  // namespace ostrel
