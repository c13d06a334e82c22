// The style kit's gallery: every colour, type style, button, surface and control of the
// kit in each of its states.

#include "tools/shots/Gallery.h"
#include "tools/shots/Screen.h"

#include "app/style/Color.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/FontTable.h"
#include "app/style/GlassCluster.h"
#include "app/style/GlassMenuButton.h"
#include "app/style/GlassPanel.h"
#include "app/style/HeroButton.h"
#include "app/style/KeyCap.h"
#include "app/style/MaterialChip.h"
#include "app/style/PanelHeading.h"
#include "app/style/PaperGrain.h"
#include "app/style/PaperPanel.h"
#include "app/style/PaperSheet.h"
#include "app/style/ProviderMark.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SectionLabel.h"
#include "app/style/SegmentButton.h"
#include "app/style/Segments.h"
#include "app/style/SetupCard.h"
#include "app/style/Symbols.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel::shots {

namespace {

// A text in one of the table's fonts and colours, resolved at paint time.
class Text : public QWidget {
public:
    // The font is looked up once and kept, because the fixed size depends on it. The colour stays
    // dynamic, so the same label can be painted in a light or a dark picture.
    Text(QString text, FontRole role, DynamicColor color, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), font_(ostrel::font(role)), color_(std::move(color))
    {
        // A plain QWidget without a layout has no size hint of its own, so the label must fix its
        // size or a layout could squeeze it. The casts drop the fraction and the 2 px more than
        // restore it: an advance of 80.7 gives 80 + 2 = 82 px.
        const QFontMetricsF metrics(font_);
        setFixedSize(static_cast<int>(metrics.horizontalAdvance(text_)) + 2, static_cast<int>(metrics.height()) + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font_);
        // Resolved against this widget at every paint, so a scheme applied to the page after the
        // label was built still reaches it.
        painter.setPen(color_.resolved(this));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    QFont font_;
    DynamicColor color_;
};

// One palette entry: a chip of the colour over the window background, and its name.
class Swatch : public QWidget {
public:
    explicit Swatch(PaletteColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color)
    {
        // The height is shared out by the paint code: the chip takes y 1 to 35, the name 38 to 56,
        // and 2 px stay spare. Moving either rectangle means checking this size.
        setFixedSize(118, 58);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1 px border straddles its path, so the chip keeps a pixel clear of the left, top and
        // right edges or the line would be cut. At 118 px wide it runs from x 1 to 117.
        const QRectF chip(1, 1, width() - 2, 34);
        painter.setPen(QPen(Color::panelBorder().resolved(this), 1));
        // No background is filled first, so a translucent palette colour mixes with whatever is
        // already painted behind the swatch.
        painter.setBrush(DynamicColor(color_).resolved(this));
        painter.drawRoundedRect(chip, 6, 6);
        painter.setFont(ostrel::font(FontRole::caption));
        painter.setPen(Color::textSecondary().resolved(this));
        // The name is read from the palette table itself, so a renamed entry is relabelled here
        // without an edit.
        painter.drawText(QRectF(0, 38, width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(paletteEntry(color_).name));
    }

private:
    PaletteColor color_;
};

// A hero capsule with a key cap on it, for the on-accent cap.
class AccentStrip : public QWidget {
public:
    explicit AccentStrip(QWidget* parent = nullptr) : QWidget(parent)
    {
        // The 32 px capsule painted from y 6 leaves 6 px above and 6 px below in these 44.
        setFixedSize(170, 44);
        auto* layout = new QHBoxLayout(this);
        // Margins count from the widget's edge while the capsule starts 4 px in, so the text and
        // the key cap sit 12 px inside its ends.
        layout->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(new Text(QStringLiteral("Copy"), FontRole::heroButton, DynamicColor(PaletteColor::white), this));
        layout->addStretch(1);
        // The second argument asks for the on-accent look; the caps in the KEY CAPS row pass false
        // there.
        layout->addWidget(new KeyCap(QStringLiteral("Ctrl+C"), true, std::nullopt, this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Borrows the hero button's own background painter, so the strip matches a real button
        // without being one. Qt paints a parent before its children, which puts the label and the
        // cap on top of the capsule.
        HeroButton::paintBackground(painter, QRectF(4, 6, width() - 8, 32), Color::brandAccent().resolved(this), false,
                                    colorSchemeOf(this));
    }
};

// Hands the widget back so that a call can stand inside the braced list given to addRow. The fixed
// size overrules the widget's own hint and the layout around it.
QWidget* sized(QWidget* widget, int width, int height)
{
    widget->setFixedSize(width, height);
    return widget;
}

// Shows the held-down look without a mouse: setDown changes the state but emits neither pressed
// nor clicked, so nothing connected to the button runs. The result is a plain QWidget, so keep the
// button's own pointer if its type is needed later.
QWidget* pressed(QAbstractButton* button)
{
    button->setDown(true);
    return button;
}

QWidget* disabled(QWidget* widget)
{
    widget->setEnabled(false);
    return widget;
}

// Puts a heading inside any surface class and returns it with its own type. The surface must not
// have a layout yet: Qt refuses a second one, and the heading would then be left unplaced.
template <typename SurfaceType>
SurfaceType* withContent(SurfaceType* surface, const QString& title, const QString& detail)
{
    auto* layout = new QVBoxLayout(surface);
    layout->addWidget(new PanelHeading(title, detail, surface));
    return surface;
}

// Builds a fresh list for each control, since segments() takes its items by value and moves them
// on. The first string of an item is the id that a selection names, and the position is the index
// hover() and segment() take: day 0, week 1, month 2, all 3.
std::vector<Segments::Item> rangeItems()
{
    return {
        {QStringLiteral("day"), QStringLiteral("Day"), std::nullopt, std::nullopt},
        {QStringLiteral("week"), QStringLiteral("Week"), std::nullopt, std::nullopt},
        {QStringLiteral("month"), QStringLiteral("Month"), std::nullopt, std::nullopt},
        {QStringLiteral("all"), QStringLiteral("All messages"), std::nullopt, std::nullopt},
    };
}

// The selection is an item's id, not its title or index. An id that matches no item is a legal
// input here, and one of the pictures is made that way.
Segments* segments(std::vector<Segments::Item> items, const QString& selection, QWidget* parent)
{
    auto* control = new Segments(parent);
    control->setItems(std::move(items));
    control->setSelection(selection);
    return control;
}

// Fakes the pointer entering one segment, since no real cursor is over a picture. The control must
// already hold its items, and the index must name one of them.
void hover(Segments* control, int index)
{
    // sendEvent delivers the event before it returns and does not take ownership, so the event can
    // live on the stack; postEvent would need one from the heap.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(control->segment(index), &enter);
}

std::unique_ptr<QWidget> buildColours(const ShotContext&)
{
    auto page = std::make_unique<Gallery>();
    // Wraps one set of swatches in a strip and adds that as a single row item, so the 10 px gaps
    // are set here and not by the page. It captures the page by reference, so it must not outlive
    // this function.
    const auto row = [&](const QString& caption, std::initializer_list<PaletteColor> colors) {
        auto* strip = new QWidget(page.get());
        auto* layout = new QHBoxLayout(strip);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        for (const PaletteColor color : colors)
            layout->addWidget(new Swatch(color, strip));
        page->addRow(caption, {strip});
    };
    row(QStringLiteral("NAMED COLOURS"), {PaletteColor::accentColor, PaletteColor::windowBackground, PaletteColor::sidebarBackground,
                                          PaletteColor::panelBackground, PaletteColor::panelBorder, PaletteColor::rowSelectionFill});
    // An empty caption carries the named colours on to a second line. Six swatches take 6 * 118 +
    // 5 * 10 = 758 px, so a longer row would widen the whole page.
    row(QString(), {PaletteColor::rowSelectionBorder, PaletteColor::textPrimary, PaletteColor::textSecondary,
                    PaletteColor::meterOver, PaletteColor::meterTrack, PaletteColor::success});
    row(QStringLiteral("PAPER"), {PaletteColor::paperSheet, PaletteColor::paperFront, PaletteColor::controlTrack,
                                  PaletteColor::controlTrackStrong});
    row(QStringLiteral("SHADOWS AND RIMS"), {PaletteColor::sheetShadowFar, PaletteColor::glassShadow, PaletteColor::heroShadow,
                                             PaletteColor::onAccentLabel, PaletteColor::onAccentBorder});
    return page;
}

std::unique_ptr<QWidget> buildType(const ShotContext&)
{
    auto page = std::make_unique<Gallery>();
    auto* column = new QWidget(page.get());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // Walks the roles by number, which relies on FontRole counting up from 0 without gaps and
    // ending at brandTitle. A role added after brandTitle would be missing from the picture until
    // this bound is moved.
    for (int i = 0; i <= static_cast<int>(FontRole::brandTitle); ++i) {
        const auto role = static_cast<FontRole>(i);
        const FontSpec& spec = fontSpec(role);
        // Each line is set in the very role it describes, and its name and pixel size come from
        // the table, so the label cannot drift from the font shown.
        layout->addWidget(new Text(QStringLiteral("%1 · %2 px · Your conversation, ready for AI")
                                       .arg(QString::fromLatin1(spec.name))
                                       .arg(spec.pixelSize),
                                   role, Color::textPrimary(), column));
    }
    page->addRow(QStringLiteral("FONT TABLE"), {column});
    // The second heading passes no detail at all, to show the layout with the title alone.
    page->addRow(QStringLiteral("HEADINGS"),
                 {new PanelHeading(QStringLiteral("Messages per week"), QStringLiteral("1,204 messages · 12 weeks"), page.get()),
                  new PanelHeading(QStringLiteral("Title without detail"), std::nullopt, page.get())});
    return page;
}

std::unique_ptr<QWidget> buildButtons(const ShotContext&)
{
    auto page = std::make_unique<Gallery>();
    // A plain pointer for use as parent: Qt deletes the widgets along with the page, while the
    // unique_ptr stays the one owner until it is returned.
    QWidget* parent = page.get();
    page->addRow(QStringLiteral("HERO · REGULAR, PRESSED, DISABLED, COMPACT"),
                 {new HeroButton(QStringLiteral("Copy for AI"), Color::brandAccent(), false, parent),
                  pressed(new HeroButton(QStringLiteral("Pressed"), Color::brandAccent(), false, parent)),
                  disabled(new HeroButton(QStringLiteral("Disabled"), Color::brandAccent(), false, parent)),
                  new HeroButton(QStringLiteral("Compact"), Color::brandAccent(), true, parent)});
    // The tint is an ordinary argument of the hero button, so the warning and success looks need
    // no class of their own. Done appears twice to compare the regular and compact sizes in one
    // tint.
    page->addRow(QStringLiteral("HERO · OTHER TINTS"),
                 {new HeroButton(QStringLiteral("Remove All"), Color::meterOver(), false, parent),
                  new HeroButton(QStringLiteral("Done"), Color::success(), false, parent),
                  new HeroButton(QStringLiteral("Done"), Color::success(), true, parent)});
    page->addRow(QStringLiteral("SECONDARY · REGULAR, PRESSED, DISABLED, COMPACT"),
                 {new SecondaryGlassButton(QStringLiteral("Export…"), false, parent),
                  pressed(new SecondaryGlassButton(QStringLiteral("Pressed"), false, parent)),
                  disabled(new SecondaryGlassButton(QStringLiteral("Disabled"), false, parent)),
                  new SecondaryGlassButton(QStringLiteral("Compact"), true, parent)});

    // These buttons are children of the glass panel and not of the page, because the row is about
    // how they look when they stand on glass.
    auto* glass = new GlassPanel(14, parent);
    auto* glassRow = new QHBoxLayout(glass);
    glassRow->setSpacing(4);
    glassRow->addWidget(new SecondaryGlassButton(QStringLiteral("Flat on glass"), false, glass));
    glassRow->addWidget(pressed(new SecondaryGlassButton(QStringLiteral("Pressed"), false, glass)));
    // The true makes this button compact as well as disabled, a pairing the row above does not
    // show.
    glassRow->addWidget(disabled(new SecondaryGlassButton(QStringLiteral("Disabled"), true, glass)));
    page->addRow(QStringLiteral("SECONDARY ON A GLASS PANEL"), {glass});

    // The menu button needs a menu to point at, but the picture never opens it, so one action is
    // enough. With the page as parent the menu goes when the page does.
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Summarize"));
    page->addRow(QStringLiteral("MENU BUTTON, LINKS (NORMAL, PRESSED, 17 PX CONTEXT)"),
                 {new GlassMenuButton(QStringLiteral("Prompt"), menu, parent),
                  new CopperLinkButton(QStringLiteral("Show in Folder"), parent),
                  pressed(new CopperLinkButton(QStringLiteral("Pressed link"), parent)), [&] {
                      // A lambda called on the spot, because this link needs several statements
                      // inside the list. Only the pixel size of a copy of its font is changed, so
                      // family and weight stay as they were.
                      auto* link = new CopperLinkButton(QStringLiteral("Larger link"), parent);
                      QFont larger = link->font();
                      larger.setPixelSize(17);
                      link->setFont(larger);
                      return link;
                  }()});
    return page;
}

std::unique_ptr<QWidget> buildSurfaces(const ShotContext&)
{
    auto page = std::make_unique<Gallery>();
    QWidget* parent = page.get();
    page->addRow(QStringLiteral("PAPER SHEET, PAPER PANEL, GRAIN AT FULL STRENGTH"),
                 {sized(withContent(new PaperSheet(12, parent), QStringLiteral("Paper sheet"), QStringLiteral("radius 12, two shadows")),
                        240, 130),
                  sized(withContent(new PaperPanel(12, parent), QStringLiteral("Paper panel"), QStringLiteral("clipped, no shadow")),
                        200, 94),
                  sized(new PaperGrain(1.0, parent), 120, 94)});
    // From here on the panels are kept in variables of their own type, since sized() returns a
    // plain QWidget and would hide calls such as setReduceTransparency.
    auto* glass = new GlassPanel(14, parent);
    withContent(glass, QStringLiteral("Glass panel"), QStringLiteral("veil over material"));
    auto* solid = new GlassPanel(14, parent);
    // Set on this one panel, so the translucent and the opaque look can stand side by side in one
    // picture whatever the system setting is.
    solid->setReduceTransparency(true);
    withContent(solid, QStringLiteral("Reduce Transparency"), QStringLiteral("opaque paper"));
    auto* capsule = new GlassPanel(100, parent);
    auto* capsuleLayout = new QHBoxLayout(capsule);
    capsuleLayout->addWidget(new Text(QStringLiteral("Capsule panel"), FontRole::body, Color::textPrimary(), capsule));
    page->addRow(QStringLiteral("GLASS PANELS"), {sized(glass, 220, 100), sized(solid, 220, 100), sized(capsule, 200, 76)});

    auto* cluster = new GlassCluster(parent);
    auto* clusterRow = new QHBoxLayout(cluster);
    // Without margins the cluster is exactly as large as its two buttons and the 6 px between
    // them, so no empty edge shows around the group.
    clusterRow->setContentsMargins(0, 0, 0, 0);
    clusterRow->setSpacing(6);
    clusterRow->addWidget(new SecondaryGlassButton(QStringLiteral("Range"), true, cluster));
    clusterRow->addWidget(new HeroButton(QStringLiteral("Copy"), Color::brandAccent(), true, cluster));
    auto* chip = new MaterialChip(parent);
    auto* chipRow = new QHBoxLayout(chip);
    // A chip has no fixed size here: the text plus these margins decide it, 24 px wider and 8 px
    // higher than the label.
    chipRow->setContentsMargins(12, 4, 12, 4);
    chipRow->addWidget(new Text(QStringLiteral("3 flagged"), FontRole::caption, Color::textPrimary(), chip));
    page->addRow(QStringLiteral("GLASS CLUSTER, MATERIAL CHIP"), {cluster, chip});

    // Both cards get the same size below, so the flag passed to the constructor is the one thing
    // besides their texts that differs.
    auto* plain = new SetupCard(false, parent);
    withContent(plain, QStringLiteral("Plain card"), QStringLiteral("paper front at 70 %"));
    auto* featured = new SetupCard(true, parent);
    withContent(featured, QStringLiteral("Featured card"), QStringLiteral("paper sheet, accent edge"));
    page->addRow(QStringLiteral("SETUP CARDS"), {sized(plain, 220, 70), sized(featured, 220, 70)});
    return page;
}

std::unique_ptr<QWidget> buildSegments(const ShotContext&)
{
    auto page = std::make_unique<Gallery>();
    QWidget* parent = page.get();
    page->addRow(QStringLiteral("FIRST AND LAST SELECTED"),
                 {segments(rangeItems(), QStringLiteral("day"), parent), segments(rangeItems(), QStringLiteral("all"), parent)});
    // Week is index 1 and the hovered month index 2, so the hover mark lies directly beside the
    // selection.
    auto* hovered = segments(rangeItems(), QStringLiteral("week"), parent);
    hover(hovered, 2);
    // No item has the id "year", so nothing is selected, and the hover on index 1 is seen without
    // a selection near it.
    auto* noMatch = segments(rangeItems(), QStringLiteral("year"), parent);
    hover(noMatch, 1);
    page->addRow(QStringLiteral("HOVER BESIDE THE SELECTION, NO MATCH WITH HOVER"), {hovered, noMatch});

    auto* pressedSegment = segments(rangeItems(), QStringLiteral("day"), parent);
    // The segment itself is pressed, not the whole control, so the pressed() helper does not fit.
    // Day stays selected, which keeps the two states on separate segments.
    pressedSegment->segment(1)->setDown(true);
    // The empty control checks that no items and no selection still give something that can be
    // laid out. The last one is forced to 420 px to show how the segments share more room than
    // they ask for.
    page->addRow(QStringLiteral("PRESSED SEGMENT, EMPTY LIST, WIDE"),
                 {pressedSegment, segments({}, QString(), parent), sized(segments(rangeItems(), QStringLiteral("month"), parent), 420, 31)});

    auto* providers = segments({{QStringLiteral("chatgpt"), QStringLiteral("ChatGPT"), std::nullopt, std::nullopt},
                                {QStringLiteral("claude"), QStringLiteral("Claude"), std::nullopt, std::nullopt},
                                {QStringLiteral("gemini"), QStringLiteral("Gemini"), std::nullopt, std::nullopt},
                                {QStringLiteral("other"), QStringLiteral("Other"), std::nullopt, std::nullopt}},
                               QStringLiteral("claude"), parent);
    // Replaces the plain text label by a pair of functions, one to measure and one to paint. Both
    // use the same font and the same 18 px offset; if they disagree, labels are clipped or sit off
    // centre.
    providers->setLabel({
        [](const Segments::Item& item) {
            // The 18 px are the 14 px mark and a 4 px gap, so a title 40 px wide asks for 58 by
            // 14.
            return QSizeF(QFontMetricsF(ostrel::font(FontRole::segmentLabel)).horizontalAdvance(item.title) + 18, 14);
        },
        [](QPainter& painter, const QRectF& rect, const Segments::Item& item, bool selected, ColorScheme scheme) {
            // There is no widget to resolve against inside the callback, so the colours are taken
            // from the scheme passed in.
            const QColor color = selected ? DynamicColor(PaletteColor::white).resolved(scheme) : Color::textPrimary().resolved(scheme);
            const QFont labelFont = ostrel::font(FontRole::segmentLabel);
            const double textWidth = QFontMetricsF(labelFont).horizontalAdvance(item.title);
            // Centres mark, gap and title as one block. In a segment from x 0 to 100 with a 40 px
            // title, left is 50 - 29 = 21: the mark covers 21 to 35, the title 39 to 79, and 21 px
            // stay free on each side.
            const double left = rect.center().x() - (textWidth + 18) / 2;
            Symbols::paint(painter, QRectF(left, rect.center().y() - 7, 14, 14), ProviderMark::symbolFor(item.id), color);
            painter.setFont(labelFont);
            painter.setPen(color);
            // The extra pixel of width keeps rounding from clipping the last letter.
            painter.drawText(QRectF(left + 18, rect.top(), textWidth + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             item.title);
        },
    });
    page->addRow(QStringLiteral("LABELS WITH PROVIDER MARKS"), {providers});
    return page;
}

std::unique_ptr<QWidget> buildKeysAndMarks(const ShotContext&)
{
    auto page = std::make_unique<Gallery>();
    QWidget* parent = page.get();
    page->addRow(QStringLiteral("KEY CAPS"),
                 {new KeyCap(QStringLiteral("L"), false, std::nullopt, parent), new KeyCap(QStringLiteral("esc"), false, std::nullopt, parent),
                  new KeyCap(QStringLiteral("Ctrl+Alt+Shift+T"), false, QStringLiteral("Control Alt Shift T"), parent),
                  new AccentStrip(parent)});
    // Makes a square mark from an id, a size and a colour. The parent pointer is captured by
    // value, so the lambda does not depend on the local variable.
    const auto mark = [parent](const char* id, int size, DynamicColor color) {
        auto* widget = new ProviderMark(QString::fromLatin1(id), parent);
        widget->setColor(std::move(color));
        return sized(widget, size, size);
    };
    // The mixed-case ChatGPT stands in the same row as chatgpt to show how the lookup treats case,
    // and other shows an id that names none of the three providers.
    page->addRow(QStringLiteral("PROVIDER MARKS · chatgpt, claude, gemini, ChatGPT, other"),
                 {mark("chatgpt", 24, Color::textPrimary()), mark("claude", 24, Color::textPrimary()),
                  mark("gemini", 24, Color::textPrimary()), mark("ChatGPT", 24, Color::textPrimary()),
                  mark("other", 24, Color::textPrimary())});
    // The small marks use the secondary text colour and the 40 px ones the accent.
    page->addRow(QStringLiteral("MARKS AT 16 AND 40 PX, IN ACCENT"),
                 {mark("chatgpt", 16, Color::textSecondary()), mark("claude", 16, Color::textSecondary()),
                  mark("gemini", 16, Color::textSecondary()), mark("chatgpt", 40, Color::brandAccent()),
                  mark("claude", 40, Color::brandAccent()), mark("gemini", 40, Color::brandAccent()),
                  mark("", 40, Color::brandAccent())});
    return page;
}

// Every symbol of the table with its name.
class SymbolSheet : public QWidget {
public:
    SymbolSheet()
    {
        const int columns = 5;
        // Rounds up so a part-filled last row still gets its height: 23 symbols give (23 + 4) / 5
        // = 5 rows, 25 also give 5, and 26 give 6.
        const int rows = (static_cast<int>(Symbols::table().size()) + columns - 1) / columns;
        setFixedSize(columns * cellWidth, rows * cellHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        int index = 0;
        for (const Symbols::Entry& entry : Symbols::table()) {
            // Fills the grid row by row: index 7 is column 2 of row 1, so its cell starts at x
            // 340, y 36. The 5 must stay equal to the constructor's column count, or the cells no
            // longer fit the fixed size.
            const QRectF cell((index % 5) * cellWidth, (index / 5) * cellHeight, cellWidth, cellHeight);
            // Insets of 8 px around a 20 px icon fill the 36 px cell height exactly, which is also
            // why the name starts at 36.
            Symbols::paint(painter, QRectF(cell.left() + 8, cell.top() + 8, 20, 20), QString::fromLatin1(entry.name),
                           Color::textPrimary().resolved(this));
            painter.setFont(ostrel::font(FontRole::caption));
            painter.setPen(Color::textSecondary().resolved(this));
            // The name gets 130 px, from 36 to 166, which leaves 4 px before the next column.
            painter.drawText(QRectF(cell.left() + 36, cell.top(), cellWidth - 40, 36), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromLatin1(entry.name));
            ++index;
        }
    }

private:
    // Used for both the sheet's size and the cell positions, so a change here moves the two
    // together.
    static constexpr int cellWidth = 170;
    static constexpr int cellHeight = 36;
};

std::unique_ptr<QWidget> buildSymbols(const ShotContext&)
{
    auto page = std::make_unique<Gallery>();
    page->addRow(QStringLiteral("SYMBOLS"), {new SymbolSheet()});
    return page;
}

// These constants register the pictures while the program starts, before main. Only the function
// is handed over; no widget may be built at that point, because QWidget needs a QApplication
// first.
const Registration colours{{"kit-colours", "the palette table, light and dark", buildColours}};
const Registration type{{"kit-type", "the font table and the headings", buildType}};
const Registration buttons{{"kit-buttons", "hero, secondary, menu and link buttons in every state", buildButtons}};
const Registration surfaces{{"kit-surfaces", "paper, glass, cluster, chip and card surfaces", buildSurfaces}};
const Registration segmentStates{{"kit-segments", "the segmented control in every state", buildSegments}};
const Registration keysAndMarks{{"kit-keycaps-marks", "key caps and provider marks", buildKeysAndMarks}};
const Registration symbols{{"kit-symbols", "every symbol name and its icon", buildSymbols}};

}  // namespace

}  // namespace ostrel::shots
