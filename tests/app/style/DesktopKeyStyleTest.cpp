#include "app/style/DesktopKeyStyle.h"

#include "app/support/DrawnWords.h"

#include <QAction>
#include <QFontMetricsF>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStringList>
#include <QTextItem>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

// A menu names its items' keys as the desktop does: Super, where Qt writes Meta; the other
// keys as they are, and the item's width keeps room for the longer words.
TEST(DesktopKeyStyle, MenusNameTheMetaKeySuper)
{
    std::unique_ptr<QStyle> style = std::make_unique<DesktopKeyStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    QMenu menu;
    menu.setStyle(style.get());
    menu.addAction(QStringLiteral("Quick Copy\u2026"))->setShortcut(QKeySequence(Qt::META | Qt::ALT | Qt::Key_L));
    menu.addAction(QStringLiteral("Export All\u2026"))->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    menu.ensurePolished();
    menu.adjustSize();
    test::WordsPicture picture(menu.size());
    menu.render(&picture);
    const QStringList& drawn = picture.engine.words;
    EXPECT_TRUE(drawn.contains(QStringLiteral("Super+Alt+L"))) << drawn.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(drawn.join(QLatin1Char('|')).contains(QStringLiteral("Meta"))) << drawn.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral("Ctrl+Shift+E"))) << drawn.join(QLatin1Char('|')).toStdString();

    // Room for the longer words: the keys lie inside the menu, clear of the item's title.
    const qsizetype title = drawn.indexOf(QStringLiteral("Quick Copy\u2026"));
    const qsizetype keys = drawn.indexOf(QStringLiteral("Super+Alt+L"));
    ASSERT_GE(title, 0);
    ASSERT_GE(keys, 0);
    const auto& spans = picture.engine.spans;
    EXPECT_GT(spans[static_cast<size_t>(keys)].first, spans[static_cast<size_t>(title)].second);
    EXPECT_LE(spans[static_cast<size_t>(keys)].second, menu.width());
    menu.setStyle(nullptr);
}

}  // namespace
}  // namespace ostrel
