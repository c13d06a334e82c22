/*
 * Draws one conversation row and builds its spoken label. Both paths fetch the search excerpt
 * through snippet(), which caches it, so a repaint need not search the text again while the entry
 * is held. The detail line holds the excerpt with its match in bold, or the message count when
 * there is no excerpt. The model is held by reference and must outlive this object.
 */
#include "app/page/ConversationRow.h"

#include "app/page/Avatar.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/EmojiTextLine.h"
#include "app/style/FontTable.h"

#include "app/model/AppModel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <unicode/timezone.h>

namespace ostrel {

namespace {

constexpr qsizetype snippetBudget = 4 * 1024 * 1024;

std::unique_ptr<ConversationRowText> makeText()
{
    // createDefault() hands over ownership, hence the unique_ptr. Locale and zone are read once,
    // when the row object is built.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return std::make_unique<ConversationRowText>(icu::Locale::getDefault(), *zone);
}

// Draws `text` from `x` on the baseline, its emoji in colour, cut with "…" at `right`;
// returns where it ended, or nothing once it had to be cut.
std::optional<double> drawRun(QPainter& painter, const QString& text, double x, double baseline, double right)
{
    return EmojiTextLine::draw(painter, text, QPointF(x, baseline), right);
}

}  // namespace

ConversationRow::ConversationRow(const AppModel& model) : model_(model), text_(makeText()), snippets_(snippetBudget) {}

ConversationRow::~ConversationRow() = default;

std::optional<ConversationSearch::Snippet> ConversationRow::snippet(const Conversation& conversation,
                                                                    const std::optional<std::string>& query)
{
    if (!query)
        return std::nullopt;
    const auto& index = model_.contentIndex();
    // The key holds all that the excerpt depends on: a new generation or a replaced index misses
    // the cache, and older entries are left to be evicted. The null characters keep id "a" with
    // query "bc" apart from id "ab" with query "c".
    const QString key = QString::fromStdString(conversation.id) + QChar(0) + QString::fromStdString(*query) + QChar(0) +
                        QString::number(model_.indexGeneration()) + QChar(0) +
                        QString::number(reinterpret_cast<quintptr>(index.get()));
    if (const CachedSnippet* held = snippets_.object(key))
        return held->snippet;
    // An empty result is cached too, so a conversation without an index entry or a match is not
    // looked up at every repaint.
    std::optional<ConversationSearch::Snippet> found;
    if (index) {
        const auto entry = index->find(conversation.id);
        if (entry != index->end())
            found = ConversationSearch::snippet(entry->second, *query);
    }
    // Approximate bytes: a flat 64, the excerpt, and two per UTF-16 unit of the key. A 200-byte
    // excerpt under a 60-unit key costs 64 + 200 + 120 = 384.
    const qsizetype cost = 64 + (found ? static_cast<qsizetype>(found->text.size()) : 0) + key.size() * 2;
    // The cache takes ownership and deletes at once an entry dearer than its whole budget, so the
    // local copy is returned and not the stored object.
    snippets_.insert(key, new CachedSnippet{found}, cost);
    return found;
}

std::string ConversationRow::accessibleLabel(const Conversation& conversation, const std::optional<std::string>& query)
{
    const auto excerpt = snippet(conversation, query);
    return text_->accessibleLabel(conversation, excerpt ? std::optional(excerpt->text) : std::nullopt,
                                  model_.scheduler().currentDate());
}

int64_t ConversationRow::bytesHeld() const
{
    // The snippet part is the sum of the estimated costs, not measured memory.
    return images_.bytesHeld() + snippets_.totalCost();
}

void ConversationRow::paint(QPainter& painter, const QRectF& rect, const Conversation& conversation,
                            const std::optional<std::string>& query, ColorScheme scheme)
{
    painter.save();
    const std::string title = ConversationRowText::title(conversation);
    Avatar avatar{ConversationLoader::avatar(conversation, model_.avatars()),
                  title,
                  conversation.isContact,
                  conversation.isGroup,
                  ConversationLoader::clusterMembers(conversation, model_.avatars()),
                  avatarSize};
    const double top = rect.top() + (rect.height() - avatarSize) / 2;
    avatar.paint(painter, QPointF(rect.left() + inset, top), images_, scheme);

    const double left = rect.left() + inset + avatarSize + 10;
    const double right = rect.right() - inset;
    const QFont titleFont = ostrel::font(FontRole::conversationName);
    const QFont dateFont = ostrel::font(FontRole::rowDate);
    const QFont detailFont = ostrel::font(FontRole::rowDetail);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    // Centres both lines as one block. In a row 60 high, with a title of height 16 and ascent 12
    // and a detail of height 14 and ascent 11, the block is 32, the title's baseline 14 + 12 = 26
    // and the detail's 26 + 4 + 2 + 11 = 43.
    const double block = titleMetrics.height() + 2 + detailMetrics.height();
    const double titleBaseline = rect.top() + (rect.height() - block) / 2 + titleMetrics.ascent();
    const double detailBaseline = titleBaseline + titleMetrics.descent() + 2 + detailMetrics.ascent();

    const QColor secondary = Color::textSecondary().resolved(scheme);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The date first: the title gives way to it.
    const QString date = QString::fromStdString(text_->shortDate(conversation.lastMessageDate, model_.scheduler().currentDate()));
    painter.setFont(dateFont);
    painter.setPen(secondary);
    const double dateWidth = QFontMetricsF(dateFont).horizontalAdvance(date);
    painter.drawText(QPointF(right - dateWidth, titleBaseline), date);

    painter.setFont(titleFont);
    painter.setPen(Color::textPrimary().resolved(scheme));
    drawRun(painter, QString::fromStdString(title), left, titleBaseline, right - dateWidth - 6);

    painter.setFont(detailFont);
    painter.setPen(secondary);
    const auto excerpt = snippet(conversation, query);
    if (excerpt) {
        const QString text = QString::fromStdString(excerpt->text);
        // Keeps the highlight within the text, counted in QString's UTF-16 units: in 40 units, a
        // highlight at 35 of length 10 becomes 35 and 5, and one at 50 becomes 40 and 0, which
        // leaves the whole text in the first run.
        const auto start = static_cast<qsizetype>(std::clamp<int64_t>(excerpt->highlight.lower, 0, text.size()));
        const auto length =
            static_cast<qsizetype>(std::clamp<int64_t>(excerpt->highlight.length(), 0, text.size() - start));
        std::optional<double> x = drawRun(painter, text.left(start), left, detailBaseline, right);
        // Each run starts where the last one ended. No value means the text was already cut with
        // "…", so nothing more may follow it.
        if (x) {
            QFont bold = detailFont;
            bold.setWeight(QFont::Bold);
            painter.setFont(bold);
            painter.setPen(ControlColors::accentInk().resolved(scheme));
            x = drawRun(painter, text.mid(start, length), *x, detailBaseline, right);
            painter.setFont(detailFont);
            painter.setPen(secondary);
        }
        if (x)
            drawRun(painter, text.mid(start + length), *x, detailBaseline, right);
    } else {
        drawRun(painter, QString::fromStdString(text_->count(conversation.messageCount)), left, detailBaseline, right);
    }
    painter.restore();
}

}  // namespace ostrel
