#pragma once

// One main window's find-in-transcript requests: whether the find bar is open, the query,
// a one-shot start position, and three counters the window's commands raise. Each raise is
// one request, so a request is seen even when it repeats the one before. Main thread only.

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

class FindSession final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isOpen() const { return isOpen_; }
    // The text to find (UTF-8), exactly as typed.
    const std::string& query() const { return query_; }
    // A position in the rendered transcript (UTF-16 units): the next scan makes the first
    // match at or after it current, and clears it.
    const std::optional<int64_t>& anchor() const { return anchor_; }
    int64_t focusRequest() const { return focusRequest_; }
    int64_t stepRequest() const { return stepRequest_; }
    bool stepForward() const { return stepForward_; }
    int64_t searchRequest() const { return searchRequest_; }

    // A write of the value held changes nothing and notifies nobody.
    void setIsOpen(bool value);
    void setQuery(std::string value);
    void setAnchor(std::optional<int64_t> value);
    void setStepForward(bool value);

    // Opens the bar (once) and asks for focus in its field (every time).
    void open();
    // Opens a closed bar without asking for the keyboard: the match shows, and the keyboard
    // stays where the user is (walking the conversation list) until open() asks for it.
    void show();
    // Whether the bar, as it was last opened, takes the keyboard when it comes on screen.
    bool wantsKeyboard() const { return wantsKeyboard_; }
    // Asks the bar for the next or the previous match.
    void step(bool forward);
    // Seeds the query with a text found at a transcript position; a text equal to the query
    // asks for a new scan at once, another one changes the query.
    void use(const std::string& text, int64_t at);

signals:
    void isOpenChanged();
    void queryChanged();
    void anchorChanged();
    void focusRequestChanged();
    void stepRequestChanged();
    void stepForwardChanged();
    void searchRequestChanged();

private:
    bool isOpen_ = false;
    std::string query_;
    std::optional<int64_t> anchor_;
    int64_t focusRequest_ = 0;
    int64_t stepRequest_ = 0;
    bool stepForward_ = true;
    int64_t searchRequest_ = 0;
    bool wantsKeyboard_ = true;
};

}  // namespace ostrel
