#pragma once

// The page's toolbar at the top right of the detail column: Find, Raw Text and Inspector.
// The buttons have no keys of their own; their tooltips name the menu commands' keys.

#include <QWidget>

#include <functional>

class QToolButton;

namespace ostrel {

class PageToolbar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> toggleFind;
        std::function<void(bool raw)> setRaw;
        std::function<void()> toggleInspector;
    };

    static QString findHelp();
    static QString rawHelp(bool raw);
    static QString inspectorHelp(bool shown);

    PageToolbar(Actions actions, QWidget* parent = nullptr);

    // The Raw Text switch and the tooltips follow the page's mode and inspector.
    void follow(bool raw, bool inspectorShown);

    // Whether the buttons show their words beside their symbols; without them they keep their
    // names for screen readers and their tooltips. The width they take with their words.
    void setWords(bool shown);
    bool showsWords() const { return words_; }
    int widthWithWords() const;

    QToolButton* findButton() const { return find_; }
    QToolButton* rawButton() const { return raw_; }
    QToolButton* inspectorButton() const { return inspector_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolButton* button(const QString& label, const char* symbol);
    void paintIcons();

    Actions actions_;
    QToolButton* find_;
    QToolButton* raw_;
    QToolButton* inspector_;
    bool words_ = true;
};

}  // namespace ostrel
