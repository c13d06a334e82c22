#pragma once

// One help article as a page: its heading with its symbol, then its paragraphs, bold runs
// drawn bold, the text selectable, in a column at most 500 wide that scrolls.

#include "app/tour/HelpArticle.h"

#include <QScrollArea>

namespace ostrel {

class HelpArticleView : public QScrollArea {
    Q_OBJECT
public:
    explicit HelpArticleView(HelpArticle article, QWidget* parent = nullptr);

    const HelpArticle& article() const { return article_; }
    // A paragraph as rich text: "**bold**" runs bold, everything else literal; a paragraph
    // whose markers do not pair up is shown as it is written.
    static QString styled(const QString& paragraph);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HelpArticle article_;
};

}  // namespace ostrel
