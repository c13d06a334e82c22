/*
 * Holds the selected topic and the search text for the Help window and signals when either
 * changes. showResults and show set the query, then the selection, and call the installed opener
 * last, so the window comes up on finished state. Without an opener the state still changes, but
 * nothing opens.
 */
#include "app/tour/HelpCenter.h"

#include "app/tour/HelpLibrary.h"

namespace ostrel {

HelpCenter& HelpCenter::shared()
{
    // Never deleted, so it is still there for callers that run during exit.
    static HelpCenter* instance = new HelpCenter;
    return *instance;
}

HelpCenter::HelpCenter(QObject* parent) : QObject(parent) {}

void HelpCenter::setSelection(std::optional<HelpTopic> topic)
{
    if (selection_ == topic)
        return;
    selection_ = topic;
    emit selectionChanged();
}

void HelpCenter::setQuery(const QString& query)
{
    if (query_ == query)
        return;
    query_ = query;
    emit queryChanged();
}

void HelpCenter::configure(std::function<void()> opener)
{
    // An empty opener is refused, so it can't use up the one slot.
    if (opener_ || !opener)
        return;
    opener_ = std::move(opener);
}

void HelpCenter::prepare(std::optional<HelpTopic> topic)
{
    if (topic) {
        setQuery({});
        setSelection(topic);
        return;
    }
    if (selection_)
        return;
    const std::vector<HelpArticle> results = HelpLibrary::search(query_, HelpLibrary::articles());
    if (!results.empty())
        setSelection(results.front().id);
}

void HelpCenter::showResults(const QString& text)
{
    setQuery(text);
    const std::vector<HelpArticle> results = HelpLibrary::search(text, HelpLibrary::articles());
    // No match clears the selection, whereas prepare leaves it as it was.
    setSelection(results.empty() ? std::nullopt : std::optional(results.front().id));
    open();
}

void HelpCenter::show(HelpTopic topic)
{
    setQuery({});
    setSelection(topic);
    open();
}

void HelpCenter::show(const QString& rawTopic)
{
    if (const std::optional<HelpTopic> topic = helpTopic(rawTopic))
        show(*topic);
}

void HelpCenter::open()
{
    if (opener_)
        opener_();
}

}  // namespace ostrel
