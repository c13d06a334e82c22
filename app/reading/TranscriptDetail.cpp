#include "app/reading/TranscriptDetail.h"

#include "app/model/AppModel.h"
#include "app/paper/TrayScenes.h"
#include "app/reading/EdgeFade.h"
#include "app/reading/PageCard.h"
#include "app/reading/PageScrollBar.h"
#include "app/reading/PageToolbar.h"
#include "app/reading/TopLine.h"
#include "app/reading/TranscriptFeed.h"
#include "app/reading/TranscriptSurface.h"
#include "app/reading/TranscriptTextView.h"
#include "app/reading/TranscriptView.h"
#include "app/style/AnnouncementLabel.h"
#include "app/style/Color.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/EntranceEffect.h"
#include "app/style/Motion.h"
#include "app/style/Spinner.h"
#include "app/style/ToneLabel.h"
#include "app/tourcore/TourAnchors.h"

#include "ostrelkit/fit/ScopeText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace ostrel {

namespace {

// The page's layout: the card's widest, its margins in the column, the inspector's widths.
constexpr QMargins cardMargins{24, 12, 24, 24};
constexpr int inspectorNarrowest = 260;
constexpr int inspectorWidest = 340;
// The transcript starts this far below the resting header: the card's inset above it and a
// little air.
constexpr int headerClearance = PageCard::headerTop + 4;
// The spinner over the page while it is rendered again stands this far below the header.
constexpr int busyBelowHeader = 16;
// The placeholder's and the empty range's type and spacing.
constexpr int placeholderMargin = 40;
constexpr int placeholderSpacing = 16;
constexpr int titlePixels = 22;
constexpr int notePixels = 14;
constexpr int emptyTitlePixels = 17;
constexpr int emptyNotePixels = 13;
constexpr int contactsPixels = 12;
constexpr int spinnerSide = 20;
constexpr int emptySceneHeight = 220;
constexpr int emptySceneWidest = 420;
// How far a notice card rises as it fades in, and sinks as it fades out.
constexpr int noticeDrop = 6;
// The gap between stacked pieces: the header and find bar, the notices, the placeholder's texts.
constexpr int stackSpacing = 8;
// The contacts notice's padding and the gap between its sentence and its link.
constexpr QMargins contactsPadding{16, 8, 16, 8};
constexpr int contactsSpacing = 6;

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const DynamicColor& color, QWidget* parent)
{
    // The colour is taken at each paint: the page may be made before its window's appearance.
    auto* shown = new ToneLabel(text, color, parent);
    QFont font = shown->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    shown->setFont(font);
    shown->setWordWrap(true);
    shown->setAlignment(Qt::AlignCenter);
    return shown;
}

}  // namespace

TranscriptDetail::TranscriptDetail(AppModel& model, Services services, Slots places, Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)), slots_(std::move(places)),
      hooks_(std::move(hooks)), reading_(services_.runner), stack_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("detail"));
    Settings& defaults = model_.defaults();
    if (const std::optional<std::string> stored = defaults.string(transcriptModeKey))
        mode_ = transcriptModeFromRawValue(*stored).value_or(TranscriptMode::reading);
    showInspector_ = defaults.boolean(showInspectorKey).value_or(false);

    auto onPage = [this] {
        rebuild();
        followToolbar();
        followBusy();
    };
    connect(&model_, &AppModel::isRenderingTranscriptChanged, this, [this] { followBusy(); });
    connect(&model_, &AppModel::isPreparingFileChanged, this, [this] { followBusy(); });
    connect(&model_, &AppModel::detailChanged, this, onPage);
    connect(&model_, &AppModel::fullRecordsChanged, this, onPage);
    connect(&model_, &AppModel::showsPreviousPageChanged, this, onPage);
    connect(&model_, &AppModel::contactsGrantedChanged, this, onPage);
    connect(&model_, &AppModel::askingAddressBookChanged, this, onPage);
    connect(&model_, &AppModel::selectedIDChanged, this, [this] {
        // A visit of the borrow, or its return to the reader's conversation, is no new page.
        const bool borrowing = model_.quickCopyReturn().has_value();
        const bool returning = !borrowing && borrowedFrom_ && *borrowedFrom_ == model_.selectedID();
        if (!borrowing)
            borrowedFrom_.reset();
        if (!borrowing && !returning && hooks_.resetChrome)
            hooks_.resetChrome();
        rebuild();
    });
    for (auto signal : {&AppModel::coloredTranscriptChanged, &AppModel::pageTitleChanged, &AppModel::statsChanged,
                        &AppModel::selectedIsGroupChanged, &AppModel::anonymizeSpeakersChanged,
                        &AppModel::skippedInRangeChanged})
        connect(&model_, signal, this, [this] { feedReading(false); });
    for (auto signal : {&AppModel::redactionsChanged, &AppModel::armedUnredactChanged,
                        &AppModel::scrollTargetChanged, &AppModel::selectionOutputRangeChanged})
        connect(&model_, signal, this, [this] { refreshTranscript(); });
    // A borrow of the model's selection (Quick Copy, a copy from the command line) puts this
    // page back when it ends: the reader comes back to where they were, not to the top.
    connect(&model_, &AppModel::quickCopyReturnChanged, this, [this] {
        if (const std::optional<QuickCopyReturn>& borrow = model_.quickCopyReturn())
            borrowedFrom_ = borrow->id;
        else
            // The way back, if any, is taken within the borrow's end; after it nothing returns.
            QTimer::singleShot(0, this, [this] {
                if (!model_.quickCopyReturn())
                    borrowedFrom_.reset();
            });
        if (transcript_ == nullptr)
            return;
        if (model_.quickCopyReturn())
            transcript_->surface()->keepPlace();
        else
            transcript_->surface()->endKeepingPlace();
    });
    connect(&model_, &AppModel::exportNoticeChanged, this, [this] { refreshNotices(); });
    connect(&model_, &AppModel::redactionNoticeChanged, this, [this] { refreshNotices(); });
    connect(&model_, &AppModel::pendingFindChanged, this, [this] {
        // A row reached by the keys opens with its match shown; the keyboard stays in the list.
        if (model_.pendingFind())
            setFind(true, !model_.pendingFindKeepsKeyboard());
    });
    connect(&model_, &AppModel::reviewShown, this, [this] {
        // Review takes the keyboard to the item it selected in the text, where the reader
        // hears it and goes on from it.
        if (transcript_ != nullptr && isVisible())
            transcript_->surface()->setFocus(Qt::OtherFocusReason);
    });
    connect(&model_, &AppModel::pageTitleChanged, this, [this] { refreshTitle(); });
    connect(&model_, &AppModel::statsChanged, this, [this] { refreshTitle(); });
    connect(&reading_, &ReadingDocumentStore::documentChanged, this, [this] { refreshTranscript(); });

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (const std::function<void()> dismiss = dismissTarget())
            dismiss();
    });
    rebuild();
}

TranscriptDetail::~TranscriptDetail()
{
    spinner_.cancel();
    if (busyWait_)
        busyWait_->cancel();
}

bool TranscriptDetail::pageOnScreen() const
{
    return !model_.fullRecords().empty() || model_.showsPreviousPage();
}

void TranscriptDetail::setMode(TranscriptMode mode)
{
    model_.defaults().setString(transcriptModeKey, rawValue(mode));
    if (mode == mode_)
        return;
    mode_ = mode;
    rebuild();
    followToolbar();
    sayMode();
}

void TranscriptDetail::showAfterAWait(QWidget* content)
{
    content->hide();
    spinner_.cancel();
    spinner_ = services_.scheduler.schedule(spinnerDelay, [content = QPointer<QWidget>(content)] {
        if (content)
            content->show();
    });
}

void TranscriptDetail::followBusy()
{
    if (chrome_ == nullptr)
        return;
    auto* card = static_cast<PageCard*>(chrome_->parentWidget());
    if (card->busy == nullptr)
        return;
    card->busyTop = std::max(topInset(), liveHeight_ + PageCard::headerTop) + busyBelowHeader;
    // Only the spinner moves: this runs while the header is being placed.
    card->placeBusy();
    if (!working()) {
        if (busyWait_)
            busyWait_->cancel();
        busyWait_.reset();
        card->busy->hide();
        return;
    }
    if (card->busy->isVisible() || (busyWait_.has_value() && !busyWait_->isCancelled()))
        return;
    busyWait_ = services_.scheduler.schedule(spinnerDelay, [this, spinner = QPointer<Spinner>(card->busy)] {
        busyWait_.reset();
        if (spinner && working())
            spinner->show();
    });
}

bool TranscriptDetail::working() const
{
    return model_.isRenderingTranscript() || model_.isPreparingFile();
}

int TranscriptDetail::findBarRoom() const
{
    return findBar_ ? stackSpacing + findBar_->sizeHint().expandedTo(findBar_->minimumSize()).height() : 0;
}

int TranscriptDetail::topInset() const
{
    return (foldedByUser_ ? liveHeight_ : restHeight_) + findBarRoom() + headerClearance;
}

void TranscriptDetail::followToolbar()
{
    if (toolbar_ == nullptr)
        return;
    toolbar_->follow(mode_ == TranscriptMode::raw, showInspector_);
    // Only while a conversation's page is on screen.
    toolbar_->setVisible(!model_.fullRecords().empty() || model_.showsPreviousPage());
}

void TranscriptDetail::setShowInspector(bool shown)
{
    model_.defaults().setBoolean(showInspectorKey, shown);
    if (!shown)
        reviewOpenedInspector_ = false;
    if (shown == showInspector_)
        return;
    showInspector_ = shown;
    rebuild();
    followToolbar();
    sayInspector();
}

void TranscriptDetail::sayInspector()
{
    if (pageOnScreen() && isVisible())
        AnnouncementLabel::sayIn(this, showInspector_ ? QStringLiteral("Inspector shown")
                                                      : QStringLiteral("Inspector hidden"));
}

void TranscriptDetail::sayMode()
{
    if (pageOnScreen() && isVisible())
        AnnouncementLabel::sayIn(this, mode_ == TranscriptMode::raw ? QStringLiteral("Raw text shown")
                                                                    : QStringLiteral("Reading view shown"));
}

void TranscriptDetail::followSettings()
{
    const Settings& defaults = model_.defaults();
    const std::optional<std::string> stored = defaults.string(transcriptModeKey);
    const TranscriptMode mode =
        stored ? transcriptModeFromRawValue(*stored).value_or(TranscriptMode::reading) : TranscriptMode::reading;
    const bool shown = defaults.boolean(showInspectorKey).value_or(false);
    const bool intoInspector = std::exchange(keyboardIntoInspectorAsked_, false);
    if (!shown)
        reviewOpenedInspector_ = false;
    if (mode == mode_ && shown == showInspector_)
        return;
    const bool inspectorChanged = shown != showInspector_;
    const bool modeChanged = mode != mode_;
    mode_ = mode;
    showInspector_ = shown;
    keyboardIntoInspector_ = intoInspector && inspectorChanged && shown;
    rebuild();
    keyboardIntoInspector_ = false;
    followToolbar();
    if (inspectorChanged)
        sayInspector();
    if (modeChanged)
        sayMode();
}

void TranscriptDetail::setHeaderHeight(int height, bool atRest, bool foldedByUser)
{
    liveHeight_ = height;
    if (atRest)
        restHeight_ = height;
    foldedByUser_ = foldedByUser;
    applyInsets();
}

void TranscriptDetail::applyInsets()
{
    // The heights of the page hidden under the floating header and the bottom fade.
    if (services_.surface != nullptr) {
        services_.surface->hiddenTop = liveHeight_ + findBarRoom() + PageCard::headerTop;
        services_.surface->hiddenBottom = bottomInset;
    }
    if (transcript_ != nullptr)
        transcript_->setInsets(topInset(), bottomInset);
    if (chrome_ != nullptr) {
        static_cast<PageCard*>(chrome_->parentWidget())->setHeaderHeight(liveHeight_ + findBarRoom());
        followBusy();
    }
}

ReadingInputs TranscriptDetail::readingInputs() const
{
    const std::optional<std::string> them =
        TranscriptFeed::themName(model_.pageTitle(), model_.selectedIsGroup(), model_.anonymizeSpeakers());
    const std::string subtitle =
        TranscriptFeed::readingSubtitle(model_.stats(), static_cast<int64_t>(model_.skippedInRange().size()));
    return {model_.coloredTranscript(), toUtf16(model_.pageTitle()), toUtf16(subtitle),
            them ? std::optional(toUtf16(*them)) : std::nullopt};
}

void TranscriptDetail::feedReading(bool appearing)
{
    const ReadingInputs inputs = readingInputs();
    if (!appearing && inputs.colored == lastInputs_.colored) {
        // A title or name alone waits for the render under way, which brings it along.
        const bool busy = model_.isRenderingTranscript() || model_.fillInRefreshPending();
        if (busy || inputs == lastInputs_)
            return;
    }
    lastInputs_ = inputs;
    const auto transcriptLength =
        model_.renderedResult() ? static_cast<int64_t>(model_.renderedResult()->text().size()) : 0;
    reading_.update(inputs.colored, transcriptLength, inputs.title, inputs.subtitle, inputs.themName);
    refreshTranscript();
}

// The background is resolved at each paint: the window's scheme may change after the page
// was made (it is made before its window takes the dark palette).
void TranscriptDetail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
}

void TranscriptDetail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    feedReading(true);
    refreshTitle();
}

QString TranscriptDetail::placeholderTitle() const
{
    return model_.detail().is(PageDetail::Kind::empty) ? QStringLiteral("No messages to show")
                                                       : QStringLiteral("Pick a conversation");
}

QWidget* TranscriptDetail::makePlaceholder()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(placeholderMargin, placeholderMargin, placeholderMargin, placeholderMargin);
    layout->setSpacing(placeholderSpacing);
    layout->addStretch(1);
    const PageDetail& detail = model_.detail();
    if (detail.is(PageDetail::Kind::failed)) {
        layout->addWidget(label(QStringLiteral("Ostrel could not read your messages"), titlePixels, QFont::DemiBold,
                                Color::textPrimary(), page));
        layout->addWidget(label(QString::fromStdString(detail.message), notePixels, QFont::Normal, Color::textSecondary(), page));
    } else if (detail.is(PageDetail::Kind::loading) || (detail.is(PageDetail::Kind::loaded) && model_.selectedID())) {
        // A quick load shows nothing rather than a flash of "Reading…".
        auto* reading = new QWidget(page);
        auto* line = new QHBoxLayout(reading);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(stackSpacing);
        line->addStretch(1);
        line->addWidget(new Spinner(spinnerSide, reading));
        line->addWidget(label(QStringLiteral("Reading\u2026"), notePixels, QFont::Normal, Color::textSecondary(), reading));
        line->addStretch(1);
        layout->addWidget(reading);
        showAfterAWait(reading);
    } else {
        auto* scene = new EmptyScene(services_.scheduler, emptySceneHeight, true, page);
        scene->setMaximumWidth(emptySceneWidest);
        layout->addWidget(scene, 0, Qt::AlignHCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(stackSpacing);
        texts->addWidget(label(placeholderTitle(), titlePixels, QFont::DemiBold, Color::textPrimary(), page));
        texts->addWidget(label(QStringLiteral("Ostrel turns it into one clean transcript, ready for your AI."), notePixels,
                               QFont::Normal, Color::textSecondary(), page));
        layout->addLayout(texts);
    }
    layout->addStretch(1);
    return page;
}

QWidget* TranscriptDetail::makeBody()
{
    const PageDetail& detail = model_.detail();
    switch (detail.kind) {
    case PageDetail::Kind::none: return new QWidget;
    case PageDetail::Kind::loading: {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* spinner = new Spinner(spinnerSide, page);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        showAfterAWait(spinner);
        return page;
    }
    case PageDetail::Kind::empty: {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(cardMargins.left(), topInset(), cardMargins.right(), cardMargins.bottom());
        layout->addWidget(label(QStringLiteral("No messages in this range"), emptyTitlePixels, QFont::DemiBold, Color::textPrimary(), page));
        layout->addWidget(label(QStringLiteral("Choose Everything, or drag across the timeline to pick a wider range."), emptyNotePixels,
                                QFont::Normal, Color::textSecondary(), page));
        layout->addStretch(1);
        return page;
    }
    case PageDetail::Kind::failed: {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addStretch(1);
        layout->addWidget(label(QStringLiteral("Ostrel could not read your messages"), titlePixels, QFont::DemiBold,
                                Color::textPrimary(), page));
        layout->addWidget(label(QString::fromStdString(detail.message), notePixels, QFont::Normal, Color::textSecondary(), page));
        layout->addStretch(1);
        return page;
    }
    case PageDetail::Kind::loaded: break;
    }
    transcript_ = new TranscriptView(mode_, services_.clipboard);
    transcript_->setObjectName(QStringLiteral("transcript"));
    transcript_->surface()->setSurfaceHandle(services_.surface);
    // Long texts are indexed where the page's documents are built, never on Qt's own pool,
    // whose threads the painting waits on.
    transcript_->surface()->setIndexingExecutor(services_.runner.background);
    applyInsets();
    return transcript_;
}

QWidget* TranscriptDetail::makeLoadedPage()
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    row->addLayout(column, 1);

    // The top line: the contacts notice on the left, the page's toolbar on the right.
    auto* topLine = new TopLine(page);
    auto* top = new QHBoxLayout(topLine);
    top->setContentsMargins(0, 0, TopLine::trailing, 0);
    // The line chooses the toolbar's form by the width it gets, so its content's width is no
    // minimum of the page's.
    top->setSizeConstraint(QLayout::SetNoConstraint);
    column->addWidget(topLine);
    if (model_.offersContacts()) {
        auto* notice = new QWidget(topLine);
        topLine->notice = notice;
        auto* line = new QHBoxLayout(notice);
        line->setContentsMargins(contactsPadding);
        line->setSpacing(contactsSpacing);
        QLabel* numbers = label(QStringLiteral("Showing phone numbers."), contactsPixels, QFont::Normal, Color::textSecondary(), notice);
        numbers->setWordWrap(false);
        line->addWidget(numbers);
        // The kit's link, in the accent deepened for words, in the sentence's font.
        auto* open = new CopperLinkButton(QStringLiteral("Turn on Contacts to see names"), notice);
        open->setFont(numbers->font());
        // Tab reaches the link alone; the sentence beside it tells readers why it is there.
        open->setAccessibleDescription(numbers->text());
        // The sheet says where names come from and lets the user choose a contacts file.
        connect(open, &QAbstractButton::clicked, this, [this] { model_.showContactsSheet(); });
        line->addWidget(open);
        line->addStretch(1);
        top->addWidget(notice, 1);
    } else {
        top->addStretch(1);
    }
    // The toolbar of the page made before moves onto this one: a button with the keyboard stays
    // the same control, where a new one would be read to a screen reader as a control come anew.
    if (PageToolbar* kept = std::exchange(keptToolbar_, nullptr)) {
        toolbar_ = kept;
        toolbar_->setParent(topLine);
    } else {
        toolbar_ = new PageToolbar(
            {[this] { setFind(!(hooks_.findIsOpen && hooks_.findIsOpen())); },
             [this](bool raw) { setMode(raw ? TranscriptMode::raw : TranscriptMode::reading); },
             [this] { setShowInspector(!showInspector_); }},
            topLine);
    }
    topLine->toolbar = toolbar_;
    followToolbar();
    top->addWidget(toolbar_, 0, Qt::AlignVCenter);

    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(cardMargins);
    auto* card = new PageCard(page);
    card->followColumn(page, cardMargins.left() + cardMargins.right());
    // Joined to the card once the header is made: Tab reaches the header first, as a reader
    // meets them, and the text lies under everything that floats over it.
    QWidget* body = makeBody();
    if (model_.detail().is(PageDetail::Kind::loaded)) {
        card->topFade = new EdgeFade(EdgeFade::Edge::top, card);
        card->bottomFade = new EdgeFade(EdgeFade::Edge::bottom, card);
        card->setHeaderHeight(liveHeight_);
        card->busy = new Spinner(spinnerSide, card);
        card->busy->setAccessibleName(QStringLiteral("Updating the transcript"));
        card->busy->hide();
    }
    auto* chrome = new QWidget(card);
    auto* chromeLayout = new QVBoxLayout(chrome);
    chromeLayout->setContentsMargins(0, 0, 0, 0);
    chromeLayout->setSpacing(stackSpacing);
    chromeLayout->setAlignment(Qt::AlignTop | Qt::AlignRight);
    QWidget* header = slots_.header ? slots_.header(chrome) : nullptr;
    if (header != nullptr)
        chromeLayout->addWidget(header);
    if (header != nullptr)
        card->tightenHeader = [this, held = QPointer<QWidget>(header)](bool tight, bool cramped) {
            if (held && hooks_.tightenHeader)
                hooks_.tightenHeader(held, tight, cramped);
        };
    card->setChrome(chrome);
    chrome_ = chrome;
    placeFindBar();
    card->body = body;
    body->setParent(card);
    body->lower();
    if (auto* view = qobject_cast<TranscriptView*>(body); view != nullptr && card->bottomFade != nullptr)
        view->setVeil(card->bottomFade);
    auto* notices = new QWidget(card);
    notices_ = new QVBoxLayout(notices);
    notices_->setContentsMargins(0, 0, 0, 0);
    notices_->setSpacing(stackSpacing);
    card->notices = notices;
    connect(this, &TranscriptDetail::transcriptKeyFocusChanged, card, [this, card](bool focused) {
        card->setFocusRing(focused && model_.detail().is(PageDetail::Kind::loaded));
    });
    padded->addWidget(card, 1, Qt::AlignHCenter);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addLayout(padded, 1);
    QWidget* bar = slots_.actionBar ? slots_.actionBar(card) : nullptr;
    if (bar != nullptr) {
        card->bar = bar;
        card->place();
    }
    // The tour's areas: the floating header, and the page and its action bar once loaded.
    tourTarget(header, TourTarget::header);
    if (model_.detail().is(PageDetail::Kind::loaded)) {
        tourTarget(card, TourTarget::page);
        tourTarget(bar, TourTarget::actionBar);
        if (hooks_.pageCard)
            hooks_.pageCard(card, card->body);
    }
    if (showInspector_ && slots_.inspector) {
        inspector_ = slots_.inspector(page);
        inspector_->setMinimumWidth(inspectorNarrowest);
        inspector_->setMaximumWidth(inspectorWidest);
        row->addWidget(inspector_);
    }
    attachScrollBar(page, card);
    return page;
}

void TranscriptDetail::attachScrollBar(QWidget* page, QWidget* card)
{
    delete scrollBar_;
    if (transcript_ == nullptr)
        return;
    // The text's scroll bar stands at the column's trailing edge, beside the inspector when it
    // shows, rather than at the edge of a card centred far from it.
    TranscriptTextView* text = transcript_->surface();
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBar_ = new PageScrollBar(text->verticalScrollBar(), card,
                                   [page, inspector = QPointer<QWidget>(inspector_)] {
                                       return inspector ? inspector->x() : page->width();
                                   },
                                   page);
}

void TranscriptDetail::replaceTranscript()
{
    auto* card = static_cast<PageCard*>(transcript_->parentWidget());
    TranscriptView* old = transcript_;
    const bool keyboard = old->isAncestorOf(window()->focusWidget());
    std::optional<std::pair<QString, int64_t>> place;
    if (const std::optional<int64_t> top = old->surface()->topTranscriptPosition())
        place = std::make_pair(old->surface()->scrollKey(), *top);
    // The keyboard leaves the old text before it is hidden, which would pass it along the
    // window's Tab order on its way to the new one.
    if (keyboard)
        window()->focusWidget()->clearFocus();
    old->hide();
    old->deleteLater();
    QWidget* body = makeBody();
    card->body = body;
    body->setParent(card);
    body->lower();
    if (card->bottomFade != nullptr)
        transcript_->setVeil(card->bottomFade);
    attachScrollBar(content_, card);
    // The copy effect's veil goes with the page it covers; the card it lifts from stays.
    if (hooks_.pageCard)
        hooks_.pageCard(nullptr, body);
    body->show();
    card->place();
    if (place)
        transcript_->surface()->openAt(place->first, place->second);
    if (keyboard)
        transcript_->surface()->setFocus(Qt::OtherFocusReason);
}

void TranscriptDetail::rebuild()
{
    // The page is made again only when its shape changes, so that the transcript view keeps
    // its place across renders and selections.
    const PageDetail& detail = model_.detail();
    // The text's form is no part of the shape: another form makes only the text again.
    const QString shape = QStringLiteral("%1|%2|%3|%4|%5|%6")
                              .arg(pageOnScreen())
                              .arg(static_cast<int>(detail.kind))
                              .arg(QString::fromStdString(detail.message))
                              .arg(model_.offersContacts())
                              .arg(showInspector_)
                              .arg(!pageOnScreen() && model_.selectedID().has_value());
    if (content_ != nullptr && shape == shape_) {
        if (transcript_ != nullptr && transcript_->mode() != mode_)
            replaceTranscript();
        refreshTranscript();
        refreshTitle();
        emit commandsChanged();
        return;
    }
    shape_ = shape;
    KeyboardPlace keyboard = keyboardPlace();
    if (keyboardIntoInspector_)
        keyboard = KeyboardPlace::inspector;
    const std::optional<ControlMark> control =
        keyboard == KeyboardPlace::page ? ControlMark::of(window()->focusWidget(), content_) : std::nullopt;
    // The page made again for the same transcript (the reading page for the raw text, the
    // inspector opening beside it) opens where the reader stands now.
    std::optional<std::pair<QString, int64_t>> place;
    if (transcript_ != nullptr)
        if (const std::optional<int64_t> top = transcript_->surface()->topTranscriptPosition())
            place = std::make_pair(transcript_->surface()->scrollKey(), *top);
    transcript_ = nullptr;
    chrome_ = nullptr;
    findBar_ = nullptr;
    inspector_ = nullptr;
    notices_ = nullptr;
    if (content_ != nullptr) {
        // The keyboard leaves the old page before the page is hidden: hiding it would pass the
        // keyboard along the window's Tab order (to the sidebar's search field, which a screen
        // reader then speaks) on its way to the new page.
        if (keyboard != KeyboardPlace::none)
            if (QWidget* focused = window()->focusWidget(); focused != nullptr && content_->isAncestorOf(focused))
                focused->clearFocus();
        // A page made for the same conversation takes the toolbar over (makeLoadedPage).
        if (toolbar_ != nullptr && content_->isAncestorOf(toolbar_) && pageOnScreen()) {
            keptToolbar_ = toolbar_;
            keptToolbar_->hide();
            keptToolbar_->setParent(this);
        }
        stack_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = pageOnScreen() ? makeLoadedPage() : makePlaceholder();
    stack_->addWidget(content_);
    stack_->setCurrentWidget(content_);
    if (transcript_ != nullptr && place)
        transcript_->surface()->openAt(place->first, place->second);
    refreshTranscript();
    refreshNotices();
    refreshTitle();
    restoreKeyboard(keyboard, control);
    emit commandsChanged();
}

TranscriptDetail::KeyboardPlace TranscriptDetail::keyboardPlace() const
{
    QWidget* focused = window()->focusWidget();
    if (content_ == nullptr || focused == nullptr || !content_->isAncestorOf(focused))
        return KeyboardPlace::none;
    if (transcript_ != nullptr && (focused == transcript_ || transcript_->isAncestorOf(focused)))
        return KeyboardPlace::transcript;
    if (toolbar_) {
        if (focused == toolbar_->findButton())
            return KeyboardPlace::findButton;
        if (focused == toolbar_->rawButton())
            return KeyboardPlace::rawButton;
        if (focused == toolbar_->inspectorButton())
            return KeyboardPlace::inspectorButton;
    }
    if (inspector_ != nullptr && inspector_->isAncestorOf(focused))
        return KeyboardPlace::inspector;
    return KeyboardPlace::page;
}

void TranscriptDetail::restoreKeyboard(KeyboardPlace place, const std::optional<ControlMark>& control)
{
    const auto firstStop = [](QWidget* within) -> QWidget* {
        if (within == nullptr)
            return nullptr;
        for (QWidget* each = within->nextInFocusChain(); each != within; each = each->nextInFocusChain())
            if (within->isAncestorOf(each) && (each->focusPolicy() & Qt::TabFocus) && each->isVisibleTo(within) &&
                each->isEnabled())
                return each;
        return nullptr;
    };
    QWidget* to = nullptr;
    switch (place) {
    case KeyboardPlace::none: return;
    case KeyboardPlace::findButton: to = toolbar_ ? toolbar_->findButton() : nullptr; break;
    case KeyboardPlace::rawButton: to = toolbar_ ? toolbar_->rawButton() : nullptr; break;
    case KeyboardPlace::inspectorButton: to = toolbar_ ? toolbar_->inspectorButton() : nullptr; break;
    case KeyboardPlace::inspector:
        // Into the review list where it shows, else the inspector's first control; a hidden
        // inspector gives the keyboard to the button that shows it again.
        if (inspector_ != nullptr) {
            auto* review = inspector_->findChild<QWidget*>(QStringLiteral("reviewList"));
            to = firstStop(review != nullptr && review->isVisibleTo(inspector_) ? review : inspector_);
        }
        if (to == nullptr && toolbar_)
            to = toolbar_->inspectorButton();
        break;
    case KeyboardPlace::page:
        // The same control of the new page (a How much choice stays where it was when the
        // inspector comes), else the text.
        if (control)
            to = control->find(content_);
        break;
    case KeyboardPlace::transcript: break;
    }
    // The text itself, also while the reading page is still being built and not yet shown.
    if (to == nullptr)
        to = transcript_ != nullptr ? static_cast<QWidget*>(transcript_->surface()) : firstStop(content_);
    if (to != nullptr)
        to->setFocus(Qt::OtherFocusReason);
}

void TranscriptDetail::followTour()
{
    refreshTranscript();
}

void TranscriptDetail::refreshTranscript()
{
    if (transcript_ == nullptr)
        return;
    const std::optional<DateRange> bounds = model_.activeBounds();
    const QString key = QString::fromStdString(TranscriptFeed::scrollKey(model_.selectedID(), bounds));
    std::shared_ptr<const SurfaceText> text;
    if (mode_ == TranscriptMode::raw)
        text = model_.coloredTranscript();
    else
        text = reading_.document();
    // A target is in the positions of the model's transcript: it waits for a page made from
    // that transcript (the reading page of a conversation just opened is still being built).
    const bool current = text != nullptr && text->source() == model_.coloredTranscript();
    // A page of a conversation no longer selected is one left behind: the model keeps the last
    // page while the next is read, and a page built for a borrowed selection can be done only
    // after the borrow has put the reader's conversation back. Under the key of the selection
    // it would pass for a new version of the page on screen and take the reader's place; the
    // page on screen stays until the selection's own comes.
    const bool leftBehind = text != nullptr && text->source()->conversationID() != model_.selectedID();
    if (!leftBehind || transcript_->surface()->text() == nullptr)
        transcript_->setText(std::move(text), key);

    TranscriptActions actions;
    actions.redact = [this](UnitRange range, std::shared_ptr<const ColoredTranscript> source) {
        model_.redact(TextRange{range.location, range.length}, std::move(source));
    };
    actions.updateSelection = [this](UnitRange range, std::shared_ptr<const ColoredTranscript> source) {
        model_.updateSelection(TextRange{range.location, range.length}, std::move(source));
    };
    // The tour's steps lie over the page; the selection's controls wait for its end.
    const bool underTour = hooks_.tourShowsStep && hooks_.tourShowsStep();
    if (!underTour) {
        actions.redactButtonTitle = model_.redactButtonTitle();
        actions.redactNote = model_.redactUnavailableNote();
        if (model_.armedUnredact() && !model_.redactButtonTitle())
            actions.unredactButtonTitle = "Unredact";
    }
    actions.redactSelection = [this] {
        if (const std::optional<TextRange> range = model_.selectionOutputRange())
            model_.redact(*range, model_.selectionSource());
    };
    actions.unredactArmed = [this] { model_.unredactArmed(); };
    actions.armUnredact = [this](const Redaction& redaction) { model_.armUnredact(redaction); };
    if (const std::optional<TextRange> target = model_.scrollTarget(); target && current)
        actions.scrollTarget = UnitRange{target->location, target->length};
    actions.consumeScrollTarget = [this] { model_.setScrollTarget(std::nullopt); };
    actions.scrolled = [this](double offset, bool byReader) {
        // The visited page of a borrow scrolls nothing of the reader's header.
        if (hooks_.scrolled && !borrowedFrom_)
            hooks_.scrolled(offset, byReader);
    };
    actions.keyboardFocus = [this](bool focused) {
        transcriptKeyFocus_ = focused;
        emit transcriptKeyFocusChanged(focused);
    };
    transcript_->setActions(std::move(actions));
}

void TranscriptDetail::refreshNotices()
{
    if (notices_ == nullptr || !slots_.noticeCard)
        return;
    std::optional<std::string> redaction = model_.redactionNotice();
    if (!model_.detail().is(PageDetail::Kind::loaded))
        redaction.reset();
    followNotice(exportCard_, model_.exportNotice(), 0, QStringLiteral("exclamationmark.circle"),
                 [this] { model_.setExportNotice(std::nullopt); });
    followNotice(redactionCard_, redaction, notices_->indexOf(exportCard_.card) >= 0 ? 1 : 0,
                 QStringLiteral("eye.slash"), [this] { model_.setRedactionNotice(std::nullopt); });
}

void TranscriptDetail::followNotice(ShownNotice& shown, const std::optional<std::string>& wanted, int position,
                                    const QString& symbol, std::function<void()> dismiss)
{
    const bool onPage = shown.card != nullptr && notices_->indexOf(shown.card) >= 0;
    if (wanted == shown.text && (onPage || !wanted))
        return;
    // A card that comes rises 6 points as it fades in and one that goes sinks as it fades out
    // (only the fade under Reduce Motion); a page made again shows its cards as they were.
    const bool comes = wanted && !shown.text;
    const bool goes = !wanted && onPage;
    const std::optional<Animation> animation = TranscriptView::fadeAnimation();
    const QPointF drop(0, Motion::reduceMotion() ? 0 : noticeDrop);
    if (onPage) {
        if (goes)
            EntranceEffect::playLeaving(shown.card, notices_->parentWidget()->parentWidget(), drop, animation);
        notices_->removeWidget(shown.card);
        delete shown.card.data();
    }
    shown.text = wanted;
    if (!wanted)
        return;
    shown.card = slots_.noticeCard(symbol, QString::fromStdString(*wanted), std::move(dismiss), nullptr);
    notices_->insertWidget(position, shown.card);
    if (comes)
        EntranceEffect::play(shown.card, drop, 0, animation);
}

void TranscriptDetail::refreshTitle()
{
    if (!isVisible() || window() == nullptr)
        return;
    if (!pageOnScreen()) {
        window()->setWindowTitle(QStringLiteral("Ostrel"));
        return;
    }
    // One title line on Linux: the page and, after a dash, its scope.
    QString title = QString::fromStdString(model_.pageTitle());
    if (const std::optional<std::string> summary = ScopeText::summary(model_.fitInputs()))
        title += QStringLiteral(" \u2014 ") + QString::fromStdString(*summary);
    window()->setWindowTitle(title);
}

void TranscriptDetail::setFind(bool open, bool takeKeyboard)
{
    const bool wasOpen = hooks_.findIsOpen && hooks_.findIsOpen();
    if (open) {
        if (!takeKeyboard && hooks_.showFind)
            hooks_.showFind();
        else if (hooks_.openFind)
            hooks_.openFind();
    } else if (hooks_.closeFind) {
        hooks_.closeFind();
    }
    const bool isOpen = hooks_.findIsOpen && hooks_.findIsOpen();
    if (wasOpen && !isOpen) {
        if (services_.surface != nullptr)
            services_.surface->focusText();
        else if (transcript_ != nullptr)
            transcript_->surface()->setFocus(Qt::OtherFocusReason);
    }
    if (wasOpen != isOpen)
        placeFindBar();
}

// The find bar comes and goes on its own, so that the transcript keeps its place and focus.
void TranscriptDetail::placeFindBar()
{
    if (chrome_ == nullptr)
        return;
    const bool wanted = slots_.findBar && hooks_.findIsOpen && hooks_.findIsOpen() &&
                        model_.detail().is(PageDetail::Kind::loaded);
    if (wanted == (findBar_ != nullptr))
        return;
    if (wanted) {
        findBar_ = slots_.findBar(chrome_);
        // At the trailing edge, under the header.
        static_cast<QVBoxLayout*>(chrome_->layout())->addWidget(findBar_, 0, Qt::AlignRight);
        findBar_->show();
    } else {
        delete findBar_.data();
    }
    static_cast<PageCard*>(chrome_->parentWidget())->place();
    // The text makes room for the bar while it shows, and takes it back after.
    applyInsets();
}

void TranscriptDetail::stepFind(bool forward)
{
    if (!model_.detail().is(PageDetail::Kind::loaded))
        return;
    const bool open = hooks_.findIsOpen && hooks_.findIsOpen();
    if (open && hooks_.findQuery && !hooks_.findQuery().empty()) {
        if (hooks_.stepFind)
            hooks_.stepFind(forward);
        return;
    }
    if (forward)
        if (const std::optional<TextRange> selection = model_.selectionOutputRange(); selection && hooks_.setFindAnchor)
            hooks_.setFindAnchor(selection->location + selection->length);
    setFind(true);
}

void TranscriptDetail::openReview()
{
    if (showInspector_) {
        model_.reviewFirstSecret();
        return;
    }
    setShowInspector(true);
    reviewOpenedInspector_ = true;
    review_ = services_.scheduler.schedule(reviewDelay, [this] { model_.reviewFirstSecret(); });
}

std::function<void()> TranscriptDetail::dismissTarget()
{
    if (model_.pendingExport() || (hooks_.tourShowsStep && hooks_.tourShowsStep()))
        return {};
    if (hooks_.findIsOpen && hooks_.findIsOpen() && model_.detail().is(PageDetail::Kind::loaded))
        return [this] { setFind(false); };
    if (hooks_.timelineExpanded && hooks_.timelineExpanded() && !model_.fullRecords().empty())
        return [this] {
            if (hooks_.toggleTimeline)
                hooks_.toggleTimeline();
        };
    if (reviewOpenedInspector_ && showInspector_)
        return [this] { setShowInspector(false); };
    return {};
}

TranscriptDetail::Commands TranscriptDetail::commands()
{
    Commands commands;
    const bool canFind = model_.detail().is(PageDetail::Kind::loaded);
    commands.canFind = canFind;
    commands.find = [this, canFind] {
        if (canFind)
            setFind(true);
        else if (hooks_.raiseSearchRequest)
            hooks_.raiseSearchRequest();
    };
    commands.searchConversations = [this] {
        if (hooks_.raiseSearchRequest)
            hooks_.raiseSearchRequest();
    };
    commands.findNext = [this] { stepFind(true); };
    commands.findPrevious = [this] { stepFind(false); };
    if (canFind && TranscriptFeed::selectedText(model_.payloadText(), model_.selectionOutputRange()))
        commands.useSelectionForFind = [this] {
            const std::optional<std::string> text =
                TranscriptFeed::selectedText(model_.payloadText(), model_.selectionOutputRange());
            if (text && model_.selectionOutputRange() && hooks_.useForFind) {
                hooks_.useForFind(*text, model_.selectionOutputRange()->location);
                setFind(true);
            }
        };
    commands.timelineShown = hooks_.timelineExpanded && hooks_.timelineExpanded();
    if (!model_.fullRecords().empty() && model_.timeline() && !model_.timeline()->bins.empty())
        commands.toggleTimeline = [this] {
            if (hooks_.toggleTimeline)
                hooks_.toggleTimeline();
        };
    if (hooks_.canTrim && hooks_.canTrim())
        commands.trimToFit = [this] {
            if (hooks_.trimToFit)
                hooks_.trimToFit();
        };
    const auto& render = model_.renderedResult();
    if (!model_.fullRecords().empty() && render &&
        (!render->highlightMarks().empty() || !render->redactedMarks().empty()))
        commands.review = [this] { openReview(); };
    return commands;
}

}  // namespace ostrel
