#pragma once

// The title a conversation shows inside exported files and the names those files get: the
// name proposed when one conversation is saved and the names Export All writes into its
// folder. It hides a title that names a person when speaker names are hidden, or that is a
// phone number or e-mail address the automatic removals would strip, and makes any title
// safe as a Linux file name.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/scrubbing/ScrubberCategorySet.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ostrel {

struct ExportNaming {
    // How a day is written in file names: month abbreviated, day and year ("Mar 4, 2024"
    // in US English) in a locale, with its calendar, and a time zone.
    struct DayFormat {
        std::string locale;    // an ICU locale name, "en_US"
        std::string timeZone;  // a zone identifier, "America/New_York"

        // The process's current locale and zone.
        static DayFormat current();
        std::string format(Date date) const;

        bool operator==(const DayFormat&) const = default;
    };

    std::string title;  // as the page shows it: a contact's name, a number, a group's name
    bool isGroup = false;
    bool anonymize = false;
    ScrubberCategorySet scrubbers;
    DayFormat dayFormat = DayFormat::current();

    // "Group chat" or "Conversation" when names are hidden, when phone removal is on and the
    // title has 7 or more numeric characters, or when e-mail removal is on and the title
    // holds "@"; otherwise the title unchanged.
    std::string shownTitle() const;

    // "Conversation with Book Club (Mar 4, 2024 – Jun 30, 2024).pdf"; "Group chat (full
    // history).txt" when the title is hidden and there are no bounds. `ext` has no dot.
    std::string savedFile(std::optional<DateRange> bounds, std::string_view ext) const;

    // "Book Club (Mar 4, 2024 to Jun 30, 2024).txt", the earlier day first; when `taken`
    // refuses a name, the next of " (2)", " (3)", … before the extension.
    std::string bulkFile(std::optional<std::pair<Date, Date>> dates, std::string_view ext,
                         const std::function<bool(const std::string&)>& taken) const;

    // A text made safe as a file name: each of / \ : * ? " < > | becomes "-", white space
    // and line breaks are trimmed from the ends, every control left becomes "-", and
    // nothing left gives "Conversation".
    static std::string sanitize(std::string_view name);

    // The text cut at a character boundary so that it takes at most `maximumBytes`, with the
    // white space left at the cut removed.
    static std::string fitted(const std::string& text, size_t maximumBytes);

    // The longest file name Linux file systems take, in bytes.
    static constexpr size_t maximumNameBytes = 255;

    bool operator==(const ExportNaming&) const = default;
};

}  // namespace ostrel
