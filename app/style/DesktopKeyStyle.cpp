/*
 * Rewords the shortcut part of menu items just before the base style measures or draws them. Both
 * paths build a changed copy of the option through the same helper, so the width an item asks for
 * matches the words painted in it. Other controls pass through untouched.
 */
#include "app/style/DesktopKeyStyle.h"

#include "app/style/KeyNames.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace ostrel {

namespace {

// The item's option with its keys reworded, and room kept for them when the words grew: the
// menu measures its key column from Qt's words, so each item grows by as much as its own keys
// did, which keeps its title and its keys apart.
QStyleOptionMenuItem withDesktopKeys(const QStyleOptionMenuItem& item)
{
    QStyleOptionMenuItem reworded = item;
    reworded.text = DesktopKeyStyle::desktopItemText(item.text);
    const qsizetype tab = reworded.text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        // Only the parts after the tab are compared. If Qt's words take 50 pixels and the
        // desktop's 56, the reserve grows by 6; shorter words leave it as it was.
        const int grown = QFontMetrics(reworded.font).horizontalAdvance(reworded.text.mid(tab + 1)) -
                          QFontMetrics(item.font).horizontalAdvance(item.text.mid(item.text.indexOf(QLatin1Char('\t')) + 1));
        if (grown > 0)
            reworded.reservedShortcutWidth += grown;
    }
    return reworded;
}

}  // namespace

DesktopKeyStyle::DesktopKeyStyle(QStyle* base) : QProxyStyle(base) {}

void DesktopKeyStyle::install()
{
    // The proxy owns the Fusion style, and the application takes ownership of the proxy.
    QApplication::setStyle(new DesktopKeyStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}

QString DesktopKeyStyle::desktopItemText(const QString& text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return text;
    const QKeySequence keys = QKeySequence::fromString(text.mid(tab + 1), QKeySequence::NativeText);
    // Text after the tab that yields no keys is left as it stands.
    if (keys.isEmpty())
        return text;
    // The tab is kept, since styles split an item's title from its keys there.
    return text.left(tab + 1) + keyNames(keys);
}

void DesktopKeyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    // The cast gives null for an option of another kind, which then falls through to the base
    // style unchanged.
    if (element == CE_MenuItem)
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            const QStyleOptionMenuItem reworded = withDesktopKeys(*item);
            QProxyStyle::drawControl(element, &reworded, painter, widget);
            return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize DesktopKeyStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const
{
    if (type == CT_MenuItem)
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            const QStyleOptionMenuItem reworded = withDesktopKeys(*item);
            // The difference is just what the helper added, so it is 0 for items without keys and
            // never narrows an item.
            const int grown = reworded.reservedShortcutWidth - item->reservedShortcutWidth;
            const QSize base = QProxyStyle::sizeFromContents(type, &reworded, size, widget);
            return base + QSize(grown, 0);
        }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

}  // namespace ostrel
