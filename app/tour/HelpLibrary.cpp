/*
 * Builds the help articles from the compiled-in JSON and keeps the finished lists for the whole
 * process. dataArticles reads the entries as written, build rewrites their texts, adds the limits
 * article and puts everything in topic order, and articles hands out the list that suits the
 * desktop. Each list takes the resolver installed in HelpKeys when it is first built, so one
 * installed later has no effect on that list.
 */
#include "app/tour/HelpLibrary.h"

#include "app/platform/QtStrings.h"
#include "app/quickcopy/QuickCopyTray.h"

#include "ostrelkit/fit/TargetCatalog.h"
#include "ostrelkit/platform/PlatformTexts.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <string_view>

// The data file is compiled into this static library; its resource registers only when
// asked to, from outside any namespace.
static void initHelpResource()
{
    Q_INIT_RESOURCE(help);
}

namespace ostrel::HelpLibrary {

std::vector<HelpArticle> dataArticles()
{
    // Has to come before the open, since the path exists only once the resource is registered.
    initHelpResource();
    QFile file(QStringLiteral(":/help/articles.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON or a missing key turns into an empty array here, so a broken file gives no
    // articles instead of an error.
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("articles")).toArray();
    std::vector<HelpArticle> out;
    for (const QJsonValue& value : list) {
        const QJsonObject entry = value.toObject();
        // An entry whose topic name is unknown is dropped, and the rest still load.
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

std::vector<HelpArticle> build(const TargetCatalog& catalog, const HelpKeys::Resolver& resolver, bool trayAvailable)
{
    // Without a tray a text that names the icon takes the rewording for such a desktop first.
    const auto forDesktop = [trayAvailable](const QString& text) {
        if (trayAvailable)
            return text;
        const QByteArray utf8 = text.toUtf8();
        return qtString(platformTextWithoutTray(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
    };
    std::vector<HelpArticle> written;
    for (HelpArticle article : dataArticles()) {
        article.title = HelpKeys::localized(forDesktop(article.title), resolver);
        for (QString& paragraph : article.paragraphs)
            paragraph = HelpKeys::localized(forDesktop(paragraph), resolver);
        written.push_back(std::move(article));
    }
    // Joins after the loop, so neither rewriting step above is applied to it.
    written.push_back(limitsArticle(catalog));
    // The library's order is the topics' order, whatever the file's.
    std::vector<HelpArticle> ordered;
    // The first article of a topic wins and later duplicates are dropped; a topic without an
    // article is passed over. Articles from the file come before the built limits article in
    // `written`, so one there with the same topic would take its place.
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
    if (QuickCopyTray::available()) {
        static const std::vector<HelpArticle> withTray = build(TargetCatalog::shared(), HelpKeys::installed(), true);
        return withTray;
    }
    static const std::vector<HelpArticle> withoutTray = build(TargetCatalog::shared(), HelpKeys::installed(), false);
    return withoutTray;
}

std::optional<HelpArticle> article(HelpTopic topic)
{
    for (const HelpArticle& each : articles())
        if (each.id == topic)
            return each;
    return std::nullopt;
}

}  // namespace ostrel::HelpLibrary
