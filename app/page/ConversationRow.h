#pragma once

// One conversation as a list draws it: avatar, name, last date and a second line that is
// the excerpt of a message-text hit or the message count. Painted, never a widget per
// row, so that the sidebar, Quick Copy and the tour's mock list draw the same row. It
// holds the row's caches: the excerpts of the rows drawn (per conversation, query and
// index generation) and the decoded photos.

#include "app/page/AvatarImages.h"
#include "app/page/ConversationRowText.h"
#include "app/style/ColorScheme.h"

#include "ostrelkit/conversations/ConversationSearch.h"

#include <QCache>
#include <QRectF>

#include <memory>
#include <optional>
#include <string>

class QPainter;

namespace ostrel {

class AppModel;

class ConversationRow {
public:
    static constexpr int height = 48;
    static constexpr double avatarSize = 32;
    static constexpr double inset = 10;

    explicit ConversationRow(const AppModel& model);
    ~ConversationRow();

    // The excerpt a hit shows, from the model's search index; none without a query, an
    // index entry or a match.
    std::optional<ConversationSearch::Snippet> snippet(const Conversation& conversation,
                                                       const std::optional<std::string>& query);
    std::string accessibleLabel(const Conversation& conversation, const std::optional<std::string>& query);
    // Draws the row into `rect`; the list draws the selection under it.
    void paint(QPainter& painter, const QRectF& rect, const Conversation& conversation,
               const std::optional<std::string>& query, ColorScheme scheme);

    ConversationRowText& text() { return *text_; }
    AvatarImages& images() { return images_; }
    // Bytes the caches hold now (excerpts counted by their text).
    int64_t bytesHeld() const;

private:
    const AppModel& model_;
    std::unique_ptr<ConversationRowText> text_;
    AvatarImages images_;
    // An excerpt of "none" is cached too: a miss is looked up once per generation.
    struct CachedSnippet {
        std::optional<ConversationSearch::Snippet> snippet;
    };
    QCache<QString, CachedSnippet> snippets_;
};

}  // namespace ostrel
