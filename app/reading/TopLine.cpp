/*
 * Lets the line shrink below its content's width and picks the toolbar's form at each resize.
 */
#include "app/reading/TopLine.h"

#include "app/reading/PageToolbar.h"

#include <QResizeEvent>

namespace ostrel {

QSize TopLine::minimumSizeHint() const
{
    return {0, QWidget::minimumSizeHint().height()};
}

void TopLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (toolbar == nullptr)
        return;
    const int notices = notice != nullptr ? notice->sizeHint().width() : 0;
    // With a notice of 300 and a worded toolbar of 200, words show from width 516 up.
    toolbar->setWords(notices + toolbar->widthWithWords() + trailing <= width());
}

}  // namespace ostrel
