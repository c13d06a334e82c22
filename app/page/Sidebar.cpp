#include "app/page/Sidebar.h"

#include "app/page/ConversationListModel.h"
#include "app/page/ConversationListView.h"
#include "app/page/ConversationRow.h"
#include "app/page/ConversationRowDelegate.h"
#include "app/page/RefreshButton.h"
#include "app/page/SidebarFooter.h"
#include "app/page/SidebarAccessible.h"
#include "app/page/SidebarSelection.h"
#include "app/page/SparseBanner.h"
#include "app/page/SparseBannerText.h"
#include "app/style/AnnouncementLabel.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/KitScrollBar.h"
#include "app/style/SearchField.h"
#include "app/style/SpokenText.h"
#include "app/style/VisibilityNotices.h"

#include "app/model/AppModel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace ostrel {

namespace {

// The thin line between the list and the footer.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::panelBorder().resolved(this));
    }
};

// "No Results for …", in the secondary text colour of the scheme it is drawn in. It sits on
// the list's viewport, under the list's style sheet, which hands a plain label's own palette
// back to the default one when it polishes it: so the words are drawn here.
class NoResultsLabel final : public QLabel {
public:
    explicit NoResultsLabel(QWidget* parent) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Color::textSecondary().resolved(this));
        painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextWordWrap, text());
    }
};

const ConversationSearch::OrderedIndex& emptyIndex()
{
    static const ConversationSearch::OrderedIndex none;
    return none;
}

bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\n\r\v\f") == std::string::npos;
}

}  // namespace

const QUrl& Sidebar::guideURL()
{
    static const QUrl url(QStringLiteral("https://support.apple.com/en-us/102491"));
    return url;
}

Sidebar::Sidebar(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), row_(std::make_unique<ConversationRow>(model)),
      debounce_(model.scheduler(), [this](const std::string&) { runSearch(); }), search_(new SearchField(this)),
      refresh_(new RefreshButton(model, this)), list_(new ConversationListView(this)),
      rows_(new ConversationListModel(*row_, this)), delegate_(new ConversationRowDelegate(*row_, this)),
      placeholder_(new NoResultsLabel(list_->viewport())), footer_(new SidebarFooter(model, this)),
      readerListening_(visibleStateHeard)
{
    SidebarAccessible::install();
    setObjectName(QStringLiteral("sidebar"));
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 10, 8, 8);
    top->setSpacing(6);
    search_->setObjectName(QStringLiteral("sidebarSearch"));
    search_->setPlaceholderText(QStringLiteral("Search names and messages"));
    search_->setAccessibleName(QStringLiteral("Search names and messages"));
    search_->setClearButtonEnabled(true);
    search_->installEventFilter(this);
    top->addWidget(search_, 1);
    top->addWidget(refresh_);
    layout->addLayout(top);

    list_->setObjectName(QStringLiteral("conversations"));
    list_->setAccessibleName(QStringLiteral("Conversations"));
    list_->setModel(rows_);
    // A walk of the list by keys, heard by a screen reader, tells the selection of the row it
    // rests on as that row opens.
    list_->setKeepKeySelection([this] { return readerListens(); });
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    KitScrollBar::install(*list_);
    list_->setUniformItemSizes(false);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    layout->addWidget(list_, 1);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Sidebar::picked);

    placeholder_->setObjectName(QStringLiteral("noResults"));
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    placeholder_->setFont(ostrel::font(FontRole::headline));
    placeholder_->hide();
    // The words cover the list whatever sized it last: the sidebar's own resize comes
    // before its list is laid out when the sidebar was sized while hidden.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);

    layout->addWidget(new Divider(this));
    layout->addWidget(footer_);

    connect(&model_, &AppModel::conversationsChanged, this, [this] {
        conversations_ = std::make_shared<const std::vector<Conversation>>(model_.conversations());
        runSearch();
    });
    connect(&model_, &AppModel::contentIndexChanged, this, [this] {
        if (!blank(debounce_.query()))
            runSearch();
        rows_->refreshAll();
    });
    connect(&model_, &AppModel::avatarsChanged, rows_, &ConversationListModel::refreshAll);
    connect(&model_, &AppModel::selectedIDChanged, this, [this] {
        followSelection();
        // The row a key reached, opened by a command before the list rested: readers hear of
        // its selection now.
        list_->tellKeptSelection();
    });
    connect(&model_, &AppModel::isIndexingContentChanged, this, &Sidebar::updatePlaceholder);
    connect(&model_, &AppModel::phaseChanged, this, &Sidebar::followBanner);
    connect(&model_, &AppModel::sparseBannerDismissedChanged, this, &Sidebar::followBanner);
    connect(&model_, &AppModel::listCompletenessChanged, this, &Sidebar::followBanner);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { debounce_.setSearch(text.toStdString()); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Sidebar::windowFocused);
    // A control that had the keyboard went away (a sheet closed at start, a page made anew)
    // and left it nowhere: once the change is over, the list takes it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == nullptr)
            QMetaObject::invokeMethod(this, &Sidebar::claimFocus, Qt::QueuedConnection);
    });

    conversations_ = std::make_shared<const std::vector<Conversation>>(model_.conversations());
    runSearch();
}

Sidebar::~Sidebar()
{
    restingOpen_.cancel();
    // The list's rows paint through the row painter: the view goes before it, its focus
    // leaving it unheard.
    list_->removeEventFilter(this);
    delete list_;
}

void Sidebar::focusSearch()
{
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
}

QListView* Sidebar::list() const
{
    return list_;
}

SparseBanner* Sidebar::banner() const
{
    return banner_.data();
}

std::optional<QString> Sidebar::placeholder() const
{
    if (placeholder_->isHidden())
        return std::nullopt;
    return placeholder_->text();
}

void Sidebar::runSearch()
{
    const int generation = ++searchGeneration_;
    const std::string query = debounce_.query();
    if (blank(query)) {
        showHits(ConversationSearch::run(query, *conversations_, emptyIndex()), query);
        return;
    }
    Pools& pools = model_.pools();
    pools.run(Pools::Priority::userInitiated,
              [&pools, generation, query, conversations = conversations_, index = model_.contentIndex(),
               self = QPointer<Sidebar>(this)] {
                  auto hits = std::make_shared<std::vector<ConversationSearch::Hit>>(
                      ConversationSearch::run(query, *conversations, index ? *index : emptyIndex()));
                  pools.post(nullptr, [self, generation, hits, query] {
                      if (self && generation == self->searchGeneration_)
                          self->showHits(std::move(*hits), query);
                  });
              });
}

void Sidebar::showHits(std::vector<ConversationSearch::Hit> hits, const std::string& query)
{
    // The result of a new query starts at its best match, the first row; the open
    // conversation stays selected wherever it is in it. The same query again (a refreshed
    // list) and the whole list back keep the open row in view.
    const bool newResult = shownQuery_ && *shownQuery_ != query && !blank(query);
    shownQuery_ = query;
    following_ = true;
    rows_->setHits(std::move(hits));
    following_ = false;
    followBanner();
    layoutBanner();
    followSelection(!newResult);
    if (newResult)
        list_->scrollToTop();
    updatePlaceholder();
    speakCount(query);
}

void Sidebar::speakCount(const std::string& query)
{
    // The keyboard stays in the field while the list narrows, so a reader hears what a search
    // found only from this: the count once the list shows the result, and again only when
    // the count changes. A cleared field ends the search; the next one is told afresh.
    // The whole list back after a search is told once, so that clearing the field is heard.
    const int count = static_cast<int>(rows_->hits().size());
    QString said;
    if (blank(query)) {
        if (!std::exchange(spokenCount_, std::nullopt))
            return;
        said = QStringLiteral("Search cleared, %1").arg(QString::fromStdString(SpokenText::conversations(count)));
    } else {
        if (spokenCount_ == count)
            return;
        spokenCount_ = count;
        said = QString::fromStdString(SpokenText::conversations(count));
    }
    if (announce_)
        announce_(said);
    else
        AnnouncementLabel::sayIn(this, said);
}

void Sidebar::followSelection(bool reveal)
{
    following_ = true;
    const std::optional<std::string>& id = model_.selectedID();
    const int row = id ? rows_->rowOf(*id) : -1;
    if (row < 0) {
        list_->selectionModel()->clearSelection();
    } else {
        const QModelIndex index = rows_->index(row);
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        if (reveal)
            list_->scrollTo(index);
    }
    following_ = false;
}

void Sidebar::picked()
{
    if (following_)
        return;
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    std::optional<std::string> id;
    if (!selected.isEmpty())
        if (const ConversationSearch::Hit* hit = rows_->hit(selected.front().row()))
            id = hit->id;
    const auto request = SidebarSelection::of(id, model_.selectedID(), rows_->hits());
    if (!request) {
        // Back on the open conversation's row before an earlier pick opened: that pick is void,
        // and the selection screen readers were last told of is the list's again.
        ++pickGeneration_;
        restingOpen_.cancel();
        model_.dropHeldSelection();
        if (list_->movingByKeys() && readerListens())
            list_->dropKeptSelection();
        // The list never clears the model's selection: the open row stays highlighted.
        if (!id)
            followSelection();
        return;
    }
    // The conversation opens once the list has told screen readers of the row the keyboard
    // reached: opening a large page sends them many notices, behind which Orca would drop the
    // row's. Only the last of several picks made meanwhile opens. The model holds the row
    // meanwhile, so that a command given before it opens opens it first and acts on it.
    const int pick = ++pickGeneration_;
    model_.holdSelection({request->id, request->seedFind, list_->movingByKeys()});
    auto open = [this, pick] {
        if (pick != pickGeneration_)
            return;
        list_->tellKeptSelection();
        model_.openHeldSelection();
    };
    restingOpen_.cancel();
    if (list_->movingByKeys() && readerListens()) {
        restingOpen_ = model_.scheduler().schedule(readerRest, std::move(open));
        return;
    }
    QMetaObject::invokeMethod(this, std::move(open), Qt::QueuedConnection);
}

void Sidebar::leftList(Qt::FocusReason reason)
{
    // The user goes on from the row the keys reached (Tab into the page, a click elsewhere):
    // it opens now. Another window taking the keyboard, or a menu, is no going on.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !model_.heldSelection())
        return;
    ++pickGeneration_;
    restingOpen_.cancel();
    list_->tellKeptSelection();
    model_.openHeldSelection();
}

void Sidebar::followBanner()
{
    const bool shown = model_.showSparseBanner();
    const Completeness& completeness = model_.listCompleteness();
    rows_->setBannerLabel(QString::fromStdString(SparseBannerText::title(completeness) + " " +
                                                 SparseBannerText::message(completeness)));
    if (shown != rows_->banner()) {
        following_ = true;
        rows_->setBanner(shown);
        following_ = false;
    }
    if (!shown) {
        if (banner_ != nullptr) {
            // Gone at once for the eye and for screen readers; deleted once the event that took
            // it away (its own Dismiss, say) is done with it.
            banner_->hide();
            banner_->deleteLater();
            banner_ = nullptr;
        }
        return;
    }
    // The card lies over the first row as a child of the list's viewport: it scrolls with the
    // rows and lives through every rebuild of them, so that a screen reader holding it, or its
    // Dismiss, keeps it while the user searches.
    if (banner_ == nullptr) {
        banner_ = new SparseBanner(model_, guideURL(), list_->viewport());
        banner_->show();
    }
    // Screen readers meet the card beside the list, as a group named by its title.
    banner_->setAccessibleName(QString::fromStdString(SparseBannerText::title(completeness)));
    layoutBanner();
}

void Sidebar::layoutBanner()
{
    if (!rows_->banner() || banner_ == nullptr)
        return;
    const int width = list_->viewport()->width();
    delegate_->setBannerHeight(banner_->heightForWidth(std::max(100, width - 16)) + 12);
    banner_->setContentsMargins(0, 0, 0, 0);
    list_->doItemsLayout();
    // Inset the card from the row's edges (the delegate keeps it so at the list's own layouts).
    banner_->setGeometry(ConversationRowDelegate::bannerRect(list_->visualRect(rows_->index(0))));
}

void Sidebar::updatePlaceholder()
{
    const bool none = rows_->hits().empty() && !debounce_.query().empty() && !model_.isIndexingContent();
    if (!none) {
        placeholder_->hide();
        list_->setAccessibleDescription(QString());
        return;
    }
    placeholder_->setText(QStringLiteral("No Results for \u201C%1\u201D").arg(QString::fromStdString(debounce_.query())));
    // The label is drawn over the list's viewport, where screen readers never look: the empty
    // list says it instead.
    list_->setAccessibleDescription(placeholder_->text());
    placeholder_->setGeometry(list_->viewport()->rect().adjusted(16, 0, -16, 0));
    placeholder_->show();
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the list is gone by the time its viewport's last events arrive.
    if (event->type() == QEvent::Resize && watched == list_->viewport() && !placeholder_->isHidden())
        placeholder_->setGeometry(list_->viewport()->rect().adjusted(16, 0, -16, 0));
    if (watched == list_ && event->type() == QEvent::FocusOut)
        leftList(static_cast<QFocusEvent*>(event)->reason());
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !search_->text().isEmpty()) {
            search_->clear();
            return true;
        }
        // Down goes from the field to the list's first row, as GNOME's own lists do.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && list_->conversationCount() > 0) {
            list_->takeKeyboardAt(0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Sidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBanner();
    if (!placeholder_->isHidden())
        placeholder_->setGeometry(list_->viewport()->rect().adjusted(16, 0, -16, 0));
}

void Sidebar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Laid out at its real size now: start from the top (the card shows) and keep the open
    // conversation in view.
    layoutBanner();
    list_->scrollToTop();
    followSelection();
    // The page may come after its window took the keyboard (the loading screen had it).
    claimFocus();
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::sidebarBackground().resolved(this));
}

void Sidebar::windowFocused(QWindow* window)
{
    QWidget* top = this->window();
    if (window == nullptr || top->windowHandle() != window)
        return;
    claimFocus();
}

void Sidebar::claimFocus()
{
    // The main window starts with the keyboard in the conversation list.
    QWidget* top = this->window();
    if (!top->objectName().startsWith(QStringLiteral("main")))
        return;
    QWidget* focused = top->focusWidget();
    // Not while something covers the page (first-run setup): the keyboard goes to what shows.
    if ((focused == nullptr || focused == top || !focused->isVisible()) && list_->isVisible())
        list_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace ostrel
