/*
 * Shows the help articles that match a search in two panes and keeps both in step with a shared
 * HelpCenter. Typing in the field or choosing a row changes the center; its signals lead back
 * here, where the articles are searched again and the list and the article page are brought up to
 * date. A change of query first settles the selection among the new results. While the code itself
 * changes the field or the rows, filling_ is set, so that the signals this causes are not taken
 * for the user's doing. Local helpers draw the symbols and present the support button to screen
 * readers as a link.
 */
#include "app/tour/HelpView.h"

#include "app/style/AnnouncementLabel.h"
#include "app/style/Color.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/FontTable.h"
#include "app/style/KitAccessibility.h"
#include "app/style/SearchField.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"
#include "app/tour/HelpArticleView.h"
#include "app/tour/HelpCenter.h"
#include "app/tour/HelpLibrary.h"
#include "app/tour/HelpTopicList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace ostrel {

namespace {

constexpr int sidebarMinimum = 200;
constexpr int sidebarIdeal = 230;
constexpr int sidebarMaximum = 280;

// "Choose a topic" under a question mark, centred.
class ChooseTopic : public QWidget {
public:
    explicit ChooseTopic(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("helpChooseTopic"));
        auto* layout = new QVBoxLayout(this);
        layout->addStretch(1);
        auto* mark = new QWidget;
        mark->setFixedSize(40, 40);
        // The mark is a plain widget; its paint events come to this object's eventFilter, which
        // draws the symbol in its place.
        mark->installEventFilter(this);
        mark_ = mark;
        layout->addWidget(mark, 0, Qt::AlignHCenter);
        auto* title = new ToneLabel(QStringLiteral("Choose a topic"), Color::textSecondary());
        title->setFont(ostrel::font(FontRole::headline));
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mark_ && event->type() == QEvent::Paint) {
            QPainter painter(mark_);
            painter.setRenderHint(QPainter::Antialiasing);
            Symbols::paint(painter, QRectF(mark_->rect()), QStringLiteral("questionmark.circle"),
                           Color::textSecondary().resolved(this));
            // Returning true ends the paint event here, so the mark's own handler does not run
            // after the symbol is drawn.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget* mark_ = nullptr;
};

// The support block's link opens a web page: screen readers call it a link, and press it.
class SupportLinkAccessible : public QAccessibleWidget {
public:
    explicit SupportLinkAccessible(QAbstractButton* link) : QAccessibleWidget(link, QAccessible::Link), link_(link) {}

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.linked = true;
        return result;
    }
    // Press is added in front of the actions the base class offers, and doAction turns it into a
    // click, so a screen reader's press runs the same clicked handler as the mouse.
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            link_->click();
        else
            QAccessibleWidget::doAction(name);
    }

    static constexpr const char* objectName = "helpSupportLink";

private:
    QAbstractButton* link_;
};

// Both the class name and the object name must match, so other buttons of this class keep their
// usual interface. A null result tells Qt to look further. The class is matched as text: renaming
// it, or its namespace, without changing this string would quietly turn the link back into a
// button.
QAccessibleInterface* supportLinkFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ostrel::CopperLinkButton") &&
        object->objectName() == QLatin1String(SupportLinkAccessible::objectName))
        return new SupportLinkAccessible(static_cast<QAbstractButton*>(object));
    return nullptr;
}

// The symbol drawn in one colour, sharp on a doubled-density screen; on the selection, in
// the selection's text colour (the style's own selected form fades it into the fill).
QIcon symbolIcon(const QString& symbol, const QColor& color, const QColor& selected)
{
    QIcon icon;
    for (const auto& [ink, mode] : {std::pair{color, QIcon::Normal}, std::pair{selected, QIcon::Selected}}) {
        // 32 pixels at a ratio of 2 make a 16 by 16 symbol, the size of the list's icons. The
        // ratio is set before painting starts, so the rectangle below is given in those logical
        // units.
        QPixmap pixmap(32, 32);
        pixmap.setDevicePixelRatio(2.0);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(0, 0, 16, 16), symbol, ink);
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

}  // namespace

HelpView::HelpView(HelpCenter& center, Support support, QWidget* parent)
    : QWidget(parent), center_(center), support_(std::move(support))
{
    setObjectName(QStringLiteral("helpView"));
    setMinimumSize(680, 440);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    // The sidebar is built first because it creates search_, list_, announcer_ and supportLink_,
    // which the connections and refreshes below use without checking them.
    QWidget* sidebar = makeSidebar();
    split->addWidget(sidebar);
    detail_ = new QStackedWidget;
    placeholder_ = new ChooseTopic;
    detail_->addWidget(placeholder_);
    split->addWidget(detail_);
    split->setStretchFactor(1, 1);
    split->setSizes({sidebarIdeal, 550});
    layout->addWidget(split);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (filling_)
            return;
        // The center is told first: its queryChanged signal refreshes results_, and foundText
        // counts what is in there. Text set by queryChanged stops at the check above, so it is
        // neither sent back nor announced.
        center_.setQuery(text);
        // The reader stays in the field while the topics change; it hears how many there are
        // once the typing stops.
        announcer_->say(foundText());
    });
    // Down from the field goes into the topics, on the one chosen.
    search_->installEventFilter(this);
    // Return on a topic opens it: the keyboard goes to its article.
    connect(list_, &QListWidget::activated, this, &HelpView::openArticle);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, which is no choice of the user's. A valid row can
        // index results_ directly because fillList adds one row per result in the same order.
        if (filling_ || row < 0 || row >= static_cast<int>(results_.size()))
            return;
        center_.setSelection(results_[static_cast<size_t>(row)].id);
    });
    connect(&center_, &HelpCenter::queryChanged, this, &HelpView::queryChanged);
    connect(&center_, &HelpCenter::selectionChanged, this, [this] {
        refreshList();
        refreshDetail();
    });
    // Only the query and selection the center already has are taken over here. With nothing
    // selected the placeholder stays until showEvent picks the first result.
    search_->setText(center_.query());
    refreshList();
    refreshDetail();
}

QWidget* HelpView::makeSidebar()
{
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("helpSidebar"));
    sidebar->setMinimumWidth(sidebarMinimum);
    sidebar->setMaximumWidth(sidebarMaximum);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(8);

    search_ = new SearchField;
    search_->setObjectName(QStringLiteral("helpSearch"));
    search_->setPlaceholderText(QStringLiteral("Search Help"));
    search_->setAccessibleName(QStringLiteral("Search Help"));
    search_->setClearButtonEnabled(true);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 0, 10, 0);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);

    list_ = new HelpTopicList;
    list_->setObjectName(QStringLiteral("helpTopics"));
    list_->setAccessibleName(QStringLiteral("Help Topics"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setIconSize(QSize(16, 16));
    list_->setUniformItemSizes(true);
    // The sidebar's own background shows between the rows.
    list_->viewport()->setAutoFillBackground(false);
    // An empty list gives way to the no-results line in its place.
    listStack_ = new QStackedWidget;
    listStack_->addWidget(list_);
    // The rows and their selection keep in line with the search field, clear of the edge.
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(10, 0, 10, 0);
    listRow->addWidget(listStack_);
    column->addLayout(listRow, 1);

    noResults_ = new ToneLabel({}, Color::textSecondary());
    noResults_->setObjectName(QStringLiteral("helpNoResults"));
    noResults_->setAlignment(Qt::AlignCenter);
    noResults_->setWordWrap(true);
    noResults_->setFont(ostrel::font(FontRole::body));
    listStack_->addWidget(noResults_);

    column->addWidget(makeSupportBlock());
    announcer_ = new AnnouncementLabel;
    announcer_->setObjectName(QStringLiteral("helpAnnouncer"));
    // Without height the announcer takes no room for itself at the foot of the sidebar, yet stays
    // a widget of the window that can speak to screen readers.
    announcer_->setFixedHeight(0);
    column->addWidget(announcer_);
    return sidebar;
}

QWidget* HelpView::makeSupportBlock()
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("helpSupport"));
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(16, 12, 16, 12);
    stack->setSpacing(2);
    auto* stuck = new ToneLabel(QStringLiteral("Still stuck?"), Color::textSecondary());
    stuck->setFont(ostrel::font(FontRole::callout));
    stack->addWidget(stuck);
    // The factory has to be in place before the link's interface is renewed below, or the renewed
    // one would again be the plain button's.
    installAccessibleFactory(supportLinkFactory);
    auto* link = new CopperLinkButton(QStringLiteral("Visit the Support Site"));
    link->setObjectName(QLatin1String(SupportLinkAccessible::objectName));
    link->setFont(ostrel::font(FontRole::callout));
    link->setToolTip(QStringLiteral("Opens the Ostrel support page in your browser"));
    link->setAccessibleName(QStringLiteral("Visit the Support Site"));
    // Named before it was a link to the factory: the next interface asked for is the link's.
    renewAccessible(link);
    connect(link, &QAbstractButton::clicked, this, [this] {
        if (support_.open)
            support_.open(support_.url);
        else
            QDesktopServices::openUrl(support_.url);
    });
    stack->addWidget(link, 0, Qt::AlignLeft);
    // Kept for refreshDetail, which puts each new article page before this link in the Tab order.
    supportLink_ = link;
    return block;
}

// The empty string also serves as a signal: refreshList shows the list when it gets one and the
// no-results line otherwise. A blank query matches all articles, so it does not lead to this text
// while the library has any.
QString HelpView::noResultsText() const
{
    if (!results_.empty())
        return {};
    return QStringLiteral("No Results for \u201C") + center_.query() + QStringLiteral("\u201D");
}

QString HelpView::foundText() const
{
    if (results_.empty())
        return noResultsText();
    if (results_.size() == 1)
        return QStringLiteral("1 topic found");
    return QStringLiteral("%1 topics found").arg(results_.size());
}

bool HelpView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Down with rows on show leaves the field; with Shift, for example, the key
        // stays with the field. Returning true keeps the field from handling the same key press as
        // well.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && list_->count() > 0 &&
            listStack_->currentWidget() == list_) {
            list_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HelpView::openArticle()
{
    // The placeholder is no HelpArticleView, so with no article on show the cast gives null and
    // the keyboard stays where it is.
    if (auto* page = qobject_cast<HelpArticleView*>(detail_->currentWidget()))
        page->setFocus(Qt::OtherFocusReason);
}

void HelpView::keepSelectionInResults()
{
    // Searches again by itself, since it runs before refreshList and must not judge the selection
    // by the results of the previous query.
    results_ = HelpLibrary::search(center_.query(), HelpLibrary::articles());
    const std::optional<HelpTopic> selected = center_.selection();
    if (selected)
        for (const HelpArticle& article : results_)
            if (article.id == *selected)
                return;
    // Reached when nothing is selected or the selected article dropped out. If the results are
    // articles B and C while A was selected, B is taken; with no results the selection is cleared.
    center_.setSelection(results_.empty() ? std::nullopt : std::optional(results_.front().id));
}

void HelpView::queryChanged()
{
    // When the user typed the query, the field already holds it and is left alone, as setting the
    // text again would move the cursor to the end. The text differs when the query was set from
    // elsewhere.
    if (search_->text() != center_.query()) {
        filling_ = true;
        search_->setText(center_.query());
        filling_ = false;
    }
    // The selection is settled before the two refreshes, which both read it from the center.
    keepSelectionInResults();
    refreshList();
    refreshDetail();
}

void HelpView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepSelectionInResults();
    refreshList();
    refreshDetail();
}

void HelpView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new scheme: the list's symbols are drawn in its colours.
    if (event->type() == QEvent::PaletteChange && list_ != nullptr) {
        // The topics are the same after a palette change, so refreshList alone would keep the old
        // icons. Filling drops the current row, and the refresh after it puts that row back. The
        // null check covers a change that arrives before the sidebar is built.
        fillList();
        refreshList();
    }
}

void HelpView::refreshList()
{
    results_ = HelpLibrary::search(center_.query(), HelpLibrary::articles());
    std::vector<HelpTopic> topics;
    for (const HelpArticle& article : results_)
        topics.push_back(article.id);
    // The same rows stay as they are: a reader on a row keeps it, and hears no row anew.
    if (topics != listed_)
        fillList();
    // Stays -1 when nothing is selected or the selected topic is not listed; setCurrentRow then
    // leaves the list without a current row.
    int current = -1;
    for (size_t i = 0; i < listed_.size(); ++i)
        if (center_.selection() == listed_[i])
            current = static_cast<int>(i);
    // Setting the row only when it differs avoids needless notices, and filling_ keeps the move
    // from being written back to the center as a choice.
    if (list_->currentRow() != current) {
        filling_ = true;
        list_->setCurrentRow(current);
        filling_ = false;
    }
    const QString empty = noResultsText();
    noResults_->setText(empty);
    noResults_->setAccessibleName(empty);
    listStack_->setCurrentWidget(empty.isEmpty() ? static_cast<QWidget*>(list_) : noResults_);
}

void HelpView::fillList()
{
    // Clearing and adding rows can move the current row, which must not reach the center. The flag
    // is simply set to false at the end, so a caller that needs it set has to do so after this
    // call, as refreshList does.
    filling_ = true;
    list_->clear();
    listed_.clear();
    for (const HelpArticle& article : results_) {
        auto* item = new QListWidgetItem(
            symbolIcon(article.symbol, Color::brandAccent().resolved(this), list_->palette().color(QPalette::HighlightedText)),
            article.title, list_);
        item->setData(Qt::UserRole, rawValue(article.id));
        listed_.push_back(article.id);
    }
    filling_ = false;
}

void HelpView::refreshDetail()
{
    // The article is looked up among the results, so a selected topic that the search leaves out
    // gives the placeholder. refreshList must have run first for results_ to be current.
    std::optional<HelpArticle> chosen;
    if (const std::optional<HelpTopic> selected = center_.selection())
        for (const HelpArticle& article : results_)
            if (article.id == *selected)
                chosen = article;
    // The same topic keeps its page, and with it the place the reader has scrolled to.
    if (chosen && shown_ == chosen->id)
        return;
    // Each topic gets a fresh page, scrolled to the top.
    for (int i = detail_->count() - 1; i >= 0; --i)
        if (QWidget* page = detail_->widget(i); page != placeholder_) {
            // Removing a page shifts the indexes after it, hence the loop from the end. The stack
            // does not delete what it gives up, and deleteLater waits until events now being
            // handled on the page are done.
            detail_->removeWidget(page);
            page->deleteLater();
        }
    if (!chosen) {
        shown_.reset();
        detail_->setCurrentWidget(placeholder_);
        return;
    }
    auto* page = new HelpArticleView(*chosen);
    detail_->addWidget(page);
    detail_->setCurrentWidget(page);
    // The article comes after the topics in the Tab order, before the way to the support site.
    QWidget::setTabOrder(list_, page);
    // Tab order is set pair by pair: list to page, then page to link. A new page needs both calls,
    // since it replaces one that held that place.
    QWidget::setTabOrder(page, supportLink_);
    shown_ = chosen->id;
}

void HelpView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
    // The geometry is relative to the splitter, which fills this view without margins, so it can
    // be used here unchanged. The colour shows through behind the rows because the list's viewport
    // does not fill its own background.
    if (QWidget* sidebar = findChild<QWidget*>(QStringLiteral("helpSidebar")))
        painter.fillRect(sidebar->geometry(), Color::sidebarBackground().resolved(this));
}

}  // namespace ostrel
