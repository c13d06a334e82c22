#include "app/tour/HelpLibrary.h"

#include "ostrelkit/fit/TargetCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The data file is compiled into this static library; its resource registers only when
// asked to, from outside any namespace.
static void initHelpResource()
{
    Q_INIT_RESOURCE(help);
}

namespace ostrel::HelpLibrary {

std::vector<HelpArticle> dataArticles()
{
    initHelpResource();
    QFile file(QStringLiteral(":/help/articles.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("articles")).toArray();
    std::vector<HelpArticle> out;
    for (const QJsonValue& value : list) {
        const QJsonObject entry = value.toObject();
        const std::optional<HelpTopic> topic = helpTopic(entry.value(QStringLiteral("topic")).toString());
        if (!topic)
            continue;
        HelpArticle article{*topic, entry.value(QStringLiteral("title")).toString(),
                            entry.value(QStringLiteral("symbol")).toString(), {}};
        for (const QJsonValue& paragraph : entry.value(QStringLiteral("paragraphs")).toArray())
            article.paragraphs.append(paragraph.toString());
        out.push_back(std::move(article));
    }
    return out;
}

std::vector<HelpArticle> build(const TargetCatalog& catalog, const HelpKeys::Resolver& resolver)
{
    std::vector<HelpArticle> written;
    for (HelpArticle article : dataArticles()) {
        article.title = HelpKeys::localized(article.title, resolver);
        for (QString& paragraph : article.paragraphs)
            paragraph = HelpKeys::localized(paragraph, resolver);
        written.push_back(std::move(article));
    }
    written.push_back(limitsArticle(catalog));
    // The library's order is the topics' order, whatever the file's.
    std::vector<HelpArticle> ordered;
    for (HelpTopic topic : allHelpTopics)
        for (const HelpArticle& article : written)
            if (article.id == topic) {
                ordered.push_back(article);
                break;
            }
    return ordered;
}

const std::vector<HelpArticle>& articles()
{
    static const std::vector<HelpArticle> library = build(TargetCatalog::shared(), HelpKeys::installed());
    return library;
}

std::optional<HelpArticle> article(HelpTopic topic)
{
    for (const HelpArticle& each : articles())
        if (each.id == topic)
            return each;
    return std::nullopt;
}

}  // namespace ostrel::HelpLibrary
