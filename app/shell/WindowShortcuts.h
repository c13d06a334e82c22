#pragma once

// One main window's requests for keyboard focus: each raise of searchRequest asks the
// sidebar to put focus in its search field. Only a change matters, never the number.

#include <QObject>

namespace ostrel {

class WindowShortcuts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int searchRequest() const { return searchRequest_; }
    void setSearchRequest(int value)
    {
        if (value == searchRequest_)
            return;
        searchRequest_ = value;
        emit searchRequestChanged();
    }
    void requestSearch() { setSearchRequest(searchRequest_ + 1); }

signals:
    void searchRequestChanged();

private:
    int searchRequest_ = 0;
};

}  // namespace ostrel
