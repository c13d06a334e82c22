#include "app/tour/HelpMenuSearch.h"

#include "app/style/KitAccessibility.h"
#include "app/style/KitField.h"
#include "app/tour/HelpCenter.h"
#include "app/tour/HelpLibrary.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace ostrel {

HelpMenuSearch::HelpMenuSearch(QMenu* menu) : QWidgetAction(menu), menu_(menu)
{
    setObjectName(QStringLiteral("helpMenuSearch"));
    setText(QStringLiteral("Search"));
    // The search field heads the menu.
    menu_->insertAction(menu_->actions().value(0), this);
    // While the menu is open its typing belongs to the field. Opened from the keyboard, the
    // keys go to the menu or to the menu bar that opened it (which would take a letter for
    // another menu's mnemonic), not to the field: they are handed over from wherever they land.
    connect(menu_, &QMenu::aboutToShow, this, [this] { qApp->installEventFilter(this); });
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        qApp->removeEventFilter(this);
        // A fresh menu every time it opens: the search starts empty.
        if (field_ != nullptr)
            field_->clear();
    });
}

HelpMenuSearch::~HelpMenuSearch() = default;

bool HelpMenuSearch::eventFilter(QObject* watched, QEvent* event)
{
    // Left and Right in an empty search still move to the menu bar's other menus.
    if (event->type() == QEvent::KeyPress && watched == field_ && field_->text().isEmpty()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            QApplication::sendEvent(menu_, event);
            return true;
        }
    }
    // A key the field has, or is being handed now, and passes on to its parents is not handed again.
    if (event->type() != QEvent::KeyPress || field_ == nullptr || !field_->isVisible() || field_->hasFocus() ||
        forwarding_ || !watched->isWidgetType())
        return QWidgetAction::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool typed = !key->text().isEmpty() && key->text().front().isPrint() &&
                       !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Backspace edits the search, and Return takes its first result, once there is a search.
    const bool editing = !field_->text().isEmpty() &&
                         (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (!typed && !editing)
        return QWidgetAction::eventFilter(watched, event);
    // The field takes the keyboard with the first key typed (not as the menu opens, while the
    // key that opened it may still be down), and keeps it while the results change below it:
    // a screen reader stays in the field.
    takeKeyboard();
    forwarding_ = true;
    QApplication::sendEvent(field_, event);
    forwarding_ = false;
    return true;
}

void HelpMenuSearch::takeKeyboard()
{
    if (field_ == nullptr || !menu_->isVisible() || field_->hasFocus())
        return;
    menu_->setActiveAction(this);
    field_->setFocus(Qt::PopupFocusReason);
}

QStringList HelpMenuSearch::searchForItems(const QString& search, int limit)
{
    QStringList items;
    for (const HelpArticle& article : HelpLibrary::search(search, HelpLibrary::articles())) {
        if (items.size() >= limit)
            break;
        items.append(rawValue(article.id));
    }
    return items;
}

QStringList HelpMenuSearch::localizedTitles(const QString& item)
{
    if (const std::optional<HelpTopic> topic = helpTopic(item))
        if (const std::optional<HelpArticle> article = HelpLibrary::article(*topic))
            return {article->title};
    return {};
}

void HelpMenuSearch::performAction(const QString& item)
{
    if (helpTopic(item))
        HelpCenter::shared().show(item);
}

void HelpMenuSearch::showAllHelpTopics(const QString& search)
{
    HelpCenter::shared().showResults(search);
}

QWidget* HelpMenuSearch::createWidget(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* field = new QLineEdit(holder);
    field->setObjectName(QStringLiteral("helpMenuSearchField"));
    field->setPlaceholderText(QStringLiteral("Search"));
    field->setAccessibleName(QStringLiteral("Search Help"));
    field->setClearButtonEnabled(true);
    nameClearButton(*field);
    field->setMinimumWidth(200);
    KitField::follow(*field);
    layout->addWidget(field);
    // Focus given to the menu item goes to its field.
    holder->setFocusProxy(field);
    field_ = field;
    connect(field, &QLineEdit::textChanged, this, &HelpMenuSearch::fill);
    connect(field, &QLineEdit::returnPressed, this, [this] {
        // Return takes the first result, as choosing it would.
        if (!results_.isEmpty())
            results_.front()->trigger();
    });
    return holder;
}

void HelpMenuSearch::fill(const QString& search)
{
    search_ = search;
    for (QAction* each : results_) {
        menu_->removeAction(each);
        each->deleteLater();
    }
    results_.clear();
    if (showAll_ != nullptr) {
        menu_->removeAction(showAll_);
        showAll_->deleteLater();
        showAll_ = nullptr;
    }
    if (search.trimmed().isEmpty())
        return;
    // The results sit right after the field, above the menu's own items.
    const QList<QAction*> present = menu_->actions();
    const qsizetype at = present.indexOf(this);
    QAction* before = at + 1 < present.size() ? present[at + 1] : nullptr;
    for (const QString& item : searchForItems(search, resultLimit)) {
        const QStringList titles = localizedTitles(item);
        if (titles.isEmpty())
            continue;
        auto* entry = new QAction(titles.front(), menu_);
        connect(entry, &QAction::triggered, this, [item] { performAction(item); });
        menu_->insertAction(before, entry);
        results_.append(entry);
    }
    showAll_ = new QAction(QStringLiteral("Show All Help Topics"), menu_);
    connect(showAll_, &QAction::triggered, this, [search] { showAllHelpTopics(search); });
    menu_->insertAction(before, showAll_);
}

}  // namespace ostrel
