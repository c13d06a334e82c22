/*
 * Builds a row of three tool buttons that hand their clicks to the callbacks given at
 * construction. The buttons hold no page state of their own: the owner reports the page's mode
 * through follow(), which sets the checks and tooltips. An owner can compare widthWithWords() with
 * the room it has and then call setWords(), since that width does not depend on what is showing
 * now. Icons are pixmaps painted in the current scheme's colour, so a palette or style change
 * paints them again.
 */
#include "app/reading/PageToolbar.h"

#include "app/page/PageShortcuts.h"
#include "app/style/Color.h"
#include "app/style/Symbols.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int glyph = 16;
// Each button carries its symbol's name under this property, so paintIcons() can redraw it without
// a table of its own.
constexpr const char* symbolProperty = "ostrelSymbol";

QString withKeys(const char* text, const QKeySequence& keys)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text), PageShortcuts::text(keys));
}

}  // namespace

QString PageToolbar::findHelp()
{
    return withKeys("Find in the transcript", PageShortcuts::find());
}

QString PageToolbar::rawHelp(bool raw)
{
    return raw ? withKeys("Back to the reading view", PageShortcuts::readingView())
               : withKeys("Show the exact text that gets copied", PageShortcuts::rawText());
}

QString PageToolbar::inspectorHelp(bool shown)
{
    return shown ? withKeys("Hide the inspector", PageShortcuts::inspector())
                 : withKeys("Review, prompt, and more", PageShortcuts::inspector());
}

PageToolbar::PageToolbar(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    find_ = button(QStringLiteral("Find"), "magnifyingglass");
    raw_ = button(QStringLiteral("Raw Text"), "chevron.left.forwardslash.chevron.right");
    raw_->setCheckable(true);
    inspector_ = button(QStringLiteral("Inspector"), "sidebar.trailing");
    // On while the inspector shows, as Raw Text is while the raw text shows.
    inspector_->setCheckable(true);
    for (QToolButton* b : {find_, raw_, inspector_})
        row->addWidget(b);
    find_->setToolTip(findHelp());
    connect(find_, &QToolButton::clicked, this, [this] {
        if (actions_.toggleFind)
            actions_.toggleFind();
    });
    // A checkable button flips before it emits clicked, so `on` is the mode the reader asks for,
    // not the one being left.
    connect(raw_, &QToolButton::clicked, this, [this](bool on) {
        if (actions_.setRaw)
            actions_.setRaw(on);
    });
    // The click has already flipped the button's check; follow() sets it to what the page really
    // shows.
    connect(inspector_, &QToolButton::clicked, this, [this] {
        if (actions_.toggleInspector)
            actions_.toggleInspector();
    });
    follow(false, false);
    paintIcons();
}

QToolButton* PageToolbar::button(const QString& label, const char* symbol)
{
    auto* b = new QToolButton(this);
    b->setText(label);
    b->setAccessibleName(label);
    b->setProperty(symbolProperty, QString::fromUtf8(symbol));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setIconSize(QSize(glyph, glyph));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

void PageToolbar::setWords(bool shown)
{
    // words_ starts true because button() creates each button with its text beside the icon; the
    // two must agree, or this early return would skip a change that is needed.
    if (shown == words_)
        return;
    words_ = shown;
    for (QToolButton* b : {find_, raw_, inspector_})
        b->setToolButtonStyle(shown ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // The row's size hint has changed with the button style, so the layout around the toolbar has
    // to ask for it again.
    updateGeometry();
}

// Asks the style for each button's size from an option forced to text beside icon, so the answer
// is the same while the words are hidden. The content is the icon, a gap of 4 and the text: a word
// 30 wide gives 16 + 4 + 30 = 50, to which the style adds its own frame and padding.
int PageToolbar::widthWithWords() const
{
    // A button's word is its accessible name too; measured as the button draws it beside the
    // symbol, whichever way it shows now.
    int width = 0;
    for (QToolButton* b : {find_, raw_, inspector_}) {
        QStyleOptionToolButton option;
        option.initFrom(b);
        option.toolButtonStyle = Qt::ToolButtonTextBesideIcon;
        option.iconSize = b->iconSize();
        option.text = b->text();
        option.icon = b->icon();
        const QSize content(b->iconSize().width() + 4 + b->fontMetrics().horizontalAdvance(b->text()),
                            std::max(b->iconSize().height(), b->fontMetrics().height()));
        width += b->style()->sizeFromContents(QStyle::CT_ToolButton, &option, content, b).width();
    }
    // Three buttons have two gaps between them, so a spacing of 2 adds 4; another button in the
    // row would need another gap here.
    if (const QLayout* row = layout())
        width += row->spacing() * 2 + row->contentsMargins().left() + row->contentsMargins().right();
    return width;
}

// setChecked() emits toggled but not clicked, and the actions hang on clicked, so following the
// page does not call back into it.
void PageToolbar::follow(bool raw, bool inspectorShown)
{
    raw_->setChecked(raw);
    raw_->setToolTip(rawHelp(raw));
    inspector_->setChecked(inspectorShown);
    inspector_->setToolTip(inspectorHelp(inspectorShown));
}

void PageToolbar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintIcons();
    QWidget::changeEvent(event);
}

// The symbols are templates: drawn here in the secondary text colour of the window's scheme.
void PageToolbar::paintIcons()
{
    const QColor colour = Color::textSecondary().resolved(this);
    const qreal ratio = devicePixelRatioF();
    for (QToolButton* b : {find_, raw_, inspector_}) {
        // The pixmap is sized in device pixels, 32 by 32 at a ratio of 2. Giving it the ratio
        // before painting lets the symbol be drawn in the same 16 by 16 coordinates on every
        // screen.
        QPixmap pixmap(QSize(glyph, glyph) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(0, 0, glyph, glyph), b->property(symbolProperty).toString(), colour);
        // The painter must let go of the pixmap before the icon takes a copy of it.
        painter.end();
        b->setIcon(QIcon(pixmap));
    }
}

}  // namespace ostrel
