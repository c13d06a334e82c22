#pragma once

// The words of one conversation row: its title, its short date, its message count and
// the one sentence a screen reader reads for the whole row.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/conversations/Conversation.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class ConversationRowText {
public:
    // Dates are judged and written in `zone`, in the order and language of `locale`.
    ConversationRowText(const icu::Locale& locale, const icu::TimeZone& zone);
    ~ConversationRowText();

    // A group's composed name, a contact's name as it is, else the number made readable.
    static std::string title(const Conversation& conversation);
    // "1 message", else the count with the locale's grouping and " messages".
    std::string count(int64_t messages) const;
    // "Mar 5" within `now`'s year, else the numeric date with a two-digit year ("3/5/24").
    std::string shortDate(Date date, Date now) const;
    // Title, "group" for a group, the snippet (when one shows) or the count, and the day.
    std::string accessibleLabel(const Conversation& conversation, const std::optional<std::string>& snippet,
                                Date now) const;

private:
    icu::Locale locale_;
    std::unique_ptr<icu::TimeZone> zone_;
    std::unique_ptr<icu::SimpleDateFormat> thisYear_;
    std::unique_ptr<icu::SimpleDateFormat> otherYear_;
};

}  // namespace ostrel
