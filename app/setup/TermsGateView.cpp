/*
 * Builds the terms page: a tip card, then a card with two check boxes, each beside a clickable
 * text, and a date line. The boxes take their ticks from SetupNavigation first and are connected
 * to it afterwards, so later toggles flow back to it. Whether a link is clicked, opened by key or
 * pressed through a screen reader, the request ends in BoxLabel::openLink. For screen readers a
 * factory replaces the label's interface with one that has a child per link. The label's link
 * list, its focused index and those children share one numbering, so their order must stay the
 * same.
 */
#include "app/setup/TermsGateView.h"

#include "app/model/AppModel.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupStagger.h"
#include "app/setup/SetupString.h"
#include "app/setup/SetupSymbol.h"
#include "app/setup/SetupTexts.h"
#include "app/style/Color.h"
#include "app/style/KitAccessibility.h"
#include "app/style/KitCheckBox.h"
#include "app/style/SetupCard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <utility>

namespace ostrel {

namespace {

// The path brings its own leading slash, since nothing is put between the two parts. makerSite is
// a string_view, so its length is passed along rather than relying on a terminating zero.
QString site(const char* path)
{
    return QString::fromUtf8(makerSite.data(), static_cast<qsizetype>(makerSite.size())) + QLatin1String(path);
}

// Both values are escaped, so an ampersand in a title cannot break the markup. The three values go
// in through one arg() call, which substitutes in a single pass: a percent sequence inside a URL
// is not taken for a placeholder. The colour stays the literal %ACCENT% until the view's
// constructor replaces it.
QString linkText(const QString& title, const QString& url)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%3;text-decoration:underline\">%2</a>")
        .arg(url.toHtmlEscaped(), title.toHtmlEscaped(), QStringLiteral("%ACCENT%"));
}

// The title must be exactly the link's visible text, because linkMoved() finds the focused link by
// comparing it with the selection. The url serves the keyboard and screen readers; a mouse click
// uses the href in the rich text instead.
struct DocumentLink {
    QString title;
    QString url;
};

QAccessibleInterface* boxLabelFactory(const QString& className, QObject* object);

// A label that ticks its box when clicked outside a link, like a check box's own text. Its
// links are Tab stops of their own: Tab into the text lands on its first link (Shift+Tab on
// its last), and each link taking the keyboard is told to screen readers as that link.
class BoxLabel : public SetupLabel {
public:
    using Open = std::function<void(const QUrl&)>;

    // The order matters: links_ is filled before the body runs, and the factory is installed
    // before the interface is renewed, so the new interface finds its links and registers a child
    // for each. While the base constructor runs the object is not yet a BoxLabel, so the factory's
    // dynamic_cast could not have matched it then. The box is a plain pointer used on clicks and
    // must live as long as the label can be clicked.
    BoxLabel(const QString& text, QCheckBox* box, QList<DocumentLink> links = {}, Open open = {})
        : SetupLabel({}, 13, QFont::Normal, Color::textPrimary()), links_(std::move(links)), box_(box),
          open_(std::move(open))
    {
        installAccessibleFactory(boxLabelFactory);
        setText(text);
        // A link clicked: the label hands it over, to be opened as the page's other links are.
        connect(this, &QLabel::linkActivated, this, [this](const QString& link) { openLink(QUrl(link)); });
        // The label's own constructor already had Qt make a plain label's interface.
        renewAccessible(this);
    }

    // Set once at construction and not changed afterwards, so an index into it stays valid for the
    // label's life.
    const QList<DocumentLink>& links() const { return links_; }
    // The link with the keyboard, or -1.
    int focusedLink() const { return hasFocus() ? focusedLink_ : -1; }
    void openLink(const QUrl& url) const
    {
        if (open_)
            open_(url);
        else
            QDesktopServices::openUrl(url);
    }

protected:
    // Return, Enter and Space open a focused link, as they press any focused control; the
    // page's own Return (its Continue) waits until the keyboard leaves the link.
    bool opensLink(const QKeyEvent* event) const
    {
        // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out before the
        // test for no modifiers. Ctrl+Return, for example, is left alone, and so is every key
        // while focusedLink() is -1.
        const bool key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
        return key && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focusedLink() >= 0;
    }
    bool event(QEvent* event) override
    {
        // Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes the key arrive
        // as an ordinary key press, which keyPressEvent() then handles; otherwise a shortcut on
        // the same key could take it first.
        if (event->type() == QEvent::ShortcutOverride && opensLink(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return SetupLabel::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (opensLink(event)) {
            // opensLink() has already established that the index is not -1, so at() stays in
            // range.
            openLink(QUrl(links_.at(focusedLink()).url));
            event->accept();
            return;
        }
        SetupLabel::keyPressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class goes first so that a click on a link is handled as such. hoveredLink_ is
        // empty outside links, and for a label without links it stays empty, so any left release
        // there toggles the box.
        SetupLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && hoveredLink_.isEmpty())
            box_->toggle();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // The base class's focusNextPrevChild() is called by name, not the override below, so
        // linkMoved() runs just once, at the end. Focus that arrives by mouse or from code moves
        // to no link here.
        SetupLabel::focusInEvent(event);
        // Tabbed into, the text goes straight to its first (or last) link: the text itself
        // is no stop a reader would meet without a link.
        if (!links_.isEmpty() && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
            SetupLabel::focusNextPrevChild(event->reason() == Qt::TabFocusReason);
        linkMoved();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        // Forgetting the index makes a return to the same link count as a change, so linkMoved()
        // announces it again.
        SetupLabel::focusOutEvent(event);
        focusedLink_ = -1;
    }

    bool focusNextPrevChild(bool next) override
    {
        // While there is another link in the direction of travel the focus stays in the label and
        // the new link is announced. If the move left the label, focusOutEvent() has already reset
        // the index and there is nothing to announce.
        const bool moved = SetupLabel::focusNextPrevChild(next);
        if (hasFocus())
            linkMoved();
        return moved;
    }

private:
    // Finds the link the keyboard is on now (its text is the label's selection) and, when it
    // changed, tells screen readers once Qt has told them of the label itself.
    void linkMoved()
    {
        // With "Privacy Policy" selected, now becomes 1 for the list the terms page passes. Titles
        // have to differ from each other, since the last match wins. No selection, or one that is
        // no title, gives -1, which is stored but not announced.
        int now = -1;
        for (int i = 0; i < links_.size(); ++i)
            if (hasSelectedText() && selectedText() == links_.at(i).title)
                now = i;
        if (now == focusedLink_)
            return;
        focusedLink_ = now;
        if (now < 0)
            return;
        // The queued call runs when control is back in the event loop. Naming the label as context
        // lets Qt drop the call if the label is destroyed before then.
        QMetaObject::invokeMethod(
            this,
            [this, now] {
                // The keyboard may have moved on while the call was queued; a stale link is not
                // announced, as the newer one has its own call.
                if (focusedLink() != now)
                    return;
                if (QAccessibleInterface* text = QAccessible::queryAccessibleInterface(this))
                    if (QAccessibleInterface* link = text->child(now)) {
                        // The event is made from the interface, not from an object, because a link
                        // has no QObject behind it.
                        QAccessibleEvent event(link, QAccessible::Focus);
                        QAccessible::updateAccessibility(&event);
                    }
            },
            Qt::QueuedConnection);
    }

public:
    // Written from the linkHovered signal, which the view connects; Qt sends an empty string when
    // the pointer leaves a link.
    QString hoveredLink_;

private:
    QList<DocumentLink> links_;
    QCheckBox* box_;
    Open open_;
    // The last link found by linkMoved(). Read it through focusedLink(), which also checks that
    // the label has the keyboard.
    int focusedLink_ = -1;
};

// One link of a box's text, to screen readers a link of its own under the text, which they
// can press to open the page.
class DocumentLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DocumentLinkAccessible(BoxLabel* label, int index) : label_(label), index_(index) {}

    // An assistive tool may still hold this interface when the label is gone, so the members that
    // use the label's data test this first.
    bool isValid() const override { return !label_.isNull() && index_ < label_->links().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return isValid() ? label_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(label_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return label_->links().at(index_).title;
        if (kind == QAccessible::Value)
            return label_->links().at(index_).url;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The whole text's rectangle: the label lays its links out itself and tells no one where.
    QRect rect() const override
    {
        return isValid() ? QRect(label_->mapToGlobal(QPoint(0, 0)), label_->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        // At most one link of a label is reported as focused, and none once the label loses the
        // keyboard. Focusable follows the label's own focus policy, as the links cannot be reached
        // without it.
        QAccessible::State result;
        if (!isValid() || !label_->isVisible())
            result.invisible = true;
        result.linked = true;
        if (isValid() && label_->focusPolicy() != Qt::NoFocus) {
            result.focusable = true;
            result.focused = label_->focusedLink() == index_;
        }
        return result;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the action interface is the second base class: its address
        // differs from this, and the caller gets only a void pointer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Names other than the press action are ignored. The page opens through the label, so it
        // takes the same route as a mouse click.
        if (name == pressAction() && isValid())
            label_->openLink(QUrl(label_->links().at(index_).url));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null by itself when the label is destroyed, which is what isValid() relies on.
    QPointer<BoxLabel> label_;
    int index_;
};

// A box's text, with its links below it; the links' interfaces live as long as the text's.
class BoxLabelAccessible : public QAccessibleWidget {
public:
    explicit BoxLabelAccessible(BoxLabel* label) : QAccessibleWidget(label, QAccessible::StaticText), label_(label)
    {
        // Registering hands each child to Qt's accessibility cache and yields an id. The ids are
        // kept rather than pointers, in the order of the label's links, so child(i) is link i.
        for (int i = 0; i < label->links().size(); ++i)
            links_.append(QAccessible::registerAccessibleInterface(new DocumentLinkAccessible(label, i)));
    }
    ~BoxLabelAccessible() override
    {
        // Deleting by id frees the interface and its cache entry together; the cache would
        // otherwise keep children of a text that no longer exists.
        for (const QAccessible::Id id : links_)
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text kind) const override
    {
        // The label's text is markup, so it is reduced to the plain sentence. This also turns
        // escaped characters back, which is why text without links is escaped before it reaches a
        // BoxLabel.
        if (kind == QAccessible::Name)
            return QTextDocumentFragment::fromHtml(label_->text()).toPlainText();
        return QAccessibleWidget::text(kind);
    }
    QAccessibleInterface* focusChild() const override
    {
        // Lets a screen reader that asks the text for its focus arrive at the link instead of the
        // whole sentence.
        const int link = label_->focusedLink();
        return link >= 0 ? child(link) : QAccessibleWidget::focusChild();
    }
    int childCount() const override { return static_cast<int>(links_.size()); }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < links_.size() ? QAccessible::accessibleInterface(links_.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Children are compared by address after looking up each id; an interface that is not one
        // of these links gives -1.
        for (int i = 0; i < links_.size(); ++i)
            if (QAccessible::accessibleInterface(links_.at(i)) == child)
                return i;
        return -1;
    }

private:
    BoxLabel* label_;
    QList<QAccessible::Id> links_;
};

QAccessibleInterface* boxLabelFactory(const QString& className, QObject* object)
{
    // BoxLabel declares no class of its own to Qt: it is asked for as a SetupLabel.
    if (className == QLatin1String("ostrel::SetupLabel"))
        if (auto* label = dynamic_cast<BoxLabel*>(object))
            return new BoxLabelAccessible(label);
    // A null result leaves other widgets, plain SetupLabels included, to Qt's remaining factories.
    return nullptr;
}

// The divider between the boxes and the date.
class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved at each paint, so the line follows the scheme the widget is in at
        // that moment.
        painter.fillRect(rect(), Color::panelBorder().resolved(this));
    }
};

// Top alignment keeps the box beside the first line when the text wraps, and the stretch gives the
// label the remaining width. The row has no parent until the caller adds it to a layout.
QHBoxLayout* boxRow(QCheckBox* box, BoxLabel* label)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(box, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return row;
}

}  // namespace

// The boxes are created without a parent and get one when their rows join the card's layout. The
// navigation object is not stored: after construction it is reached only through the two
// connections, which Qt removes when either end is destroyed.
TermsGateView::TermsGateView(SetupNavigation& navigation, std::function<void(const QUrl&)> openUrl, QWidget* parent)
    : QWidget(parent), docs_(new QCheckBox), platform_(new QCheckBox)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* tip = new SetupCard(false);
    auto* tipRow = new QHBoxLayout(tip);
    tipRow->setContentsMargins(12, 12, 12, 12);
    tipRow->setSpacing(12);
    auto* cloud = new DrawnSymbol(QStringLiteral("icloud"), 0.35, Color::brandAccent(), 18);
    tipRow->addWidget(cloud, 0, Qt::AlignTop);
    auto* tipTexts = new QVBoxLayout;
    tipTexts->setSpacing(4);
    const QString tipTitle = QStringLiteral("Text from your iPhone?");
    const QString tipBody = QString::fromStdString(
        setupText("Turn on Messages in iCloud on your iPhone and on this Mac, so your whole history is here."));
    const QString tipHow = QStringLiteral("iPhone: Settings, your name, iCloud, Messages. Mac: Messages, Settings, iMessage.");
    tipTexts->addWidget(new SetupLabel(tipTitle, 13, QFont::DemiBold, Color::textPrimary()));
    tipTexts->addWidget(new SetupLabel(tipBody, 12, QFont::Normal, Color::textSecondary()));
    tipTexts->addWidget(new SetupLabel(tipHow, 12, QFont::Normal, Color::textSecondary().opacity(0.8)));
    tipRow->addLayout(tipTexts, 1);
    tip->setAccessibleName(tipTitle + QLatin1Char(' ') + tipBody + QLatin1Char(' ') + tipHow);
    SetupStagger::enter(tip, 1);
    column->addWidget(tip);

    auto* card = new SetupCard(false);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->setSpacing(12);
    for (QCheckBox* box : {docs_, platform_})
        KitCheckBox::follow(*box);

    QString docs = docsLabel();
    // One call replaces the placeholder in all three links, and it must happen before the label
    // receives the text.
    docs.replace(QStringLiteral("%ACCENT%"), Color::brandAccent().resolved(ColorScheme::light).name());
    // Titles and order repeat those in docsLabel(). A title changed in only one of the two places
    // would no longer match the selection, and that link would not open by key. openUrl is moved
    // from here and is empty or unspecified afterwards.
    auto* docsText = new BoxLabel(docs, docs_,
                                  {{QStringLiteral("Terms of Use"), termsURL()},
                                   {QStringLiteral("Privacy Policy"), privacyURL()},
                                   {QStringLiteral("Acceptable Use Policy"), acceptableUseURL()}},
                                  std::move(openUrl));
    // Keyboard access to links makes QLabel accept focus and select the focused link's text, which
    // linkMoved() depends on.
    docsText->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(docsText, &QLabel::linkHovered, docsText, [docsText](const QString& link) { docsText->hoveredLink_ = link; });
    // The check box has no text of its own, as the sentence sits in a separate label, so it needs
    // a name for screen readers.
    docs_->setAccessibleName(QStringLiteral("I have read and agree to the Terms of Use, Privacy Policy, and Acceptable Use Policy."));
    inside->addLayout(boxRow(docs_, docsText));

    const QString platformSentence = setupString(
        "I understand Ostrel depends on macOS access to Messages, which an Apple update could change or break.");
    auto* platformText = new BoxLabel(platformSentence.toHtmlEscaped(), platform_);
    platform_->setAccessibleName(platformSentence);
    inside->addLayout(boxRow(platform_, platformText));

    inside->addWidget(new Hairline);

    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(6);
    dateRow->addWidget(new DrawnSymbol(QStringLiteral("doc.text"), 0, Color::textSecondary(), 12));
    dateRow->addWidget(new SetupLabel(dateLine(), 12, QFont::Normal, Color::textSecondary()), 1);
    inside->addLayout(dateRow);
    SetupStagger::enter(card, 2);
    column->addWidget(card);

    // The stored ticks are applied before the signals are connected, so restoring them does not
    // call the setters.
    docs_->setChecked(navigation.agreedToDocs());
    platform_->setChecked(navigation.acknowledgedPlatform());
    connect(docs_, &QCheckBox::toggled, &navigation, &SetupNavigation::setAgreedToDocs);
    connect(platform_, &QCheckBox::toggled, &navigation, &SetupNavigation::setAcknowledgedPlatform);
}

QString TermsGateView::termsURL()
{
    return site("/terms");
}

QString TermsGateView::privacyURL()
{
    return site("/privacy");
}

QString TermsGateView::acceptableUseURL()
{
    return site("/acceptable-use");
}

// The result still contains %ACCENT% where each link's colour belongs; whoever displays it has to
// replace that first.
QString TermsGateView::docsLabel()
{
    return QStringLiteral("I have read and agree to the ") + linkText(QStringLiteral("Terms of Use"), termsURL()) +
           QStringLiteral(", ") + linkText(QStringLiteral("Privacy Policy"), privacyURL()) + QStringLiteral(", and ") +
           linkText(QStringLiteral("Acceptable Use Policy"), acceptableUseURL()) + QStringLiteral(".");
}

// A version of "2026-06-16" reads "These terms are dated June 16, 2026." in a United States
// English locale; a version that is not a date appears unchanged.
QString TermsGateView::dateLine()
{
    return QStringLiteral("These terms are dated ") + QString::fromStdString(termsDate(AppModel::legalVersion)) +
           QStringLiteral(".");
}

}  // namespace ostrel
