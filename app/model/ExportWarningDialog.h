#pragma once

// What the sensitive-data warning says and does, for the dialog the main window lays over
// its content while an output waits on it: the count of flagged items that would leave,
// the words of its heading and buttons, and its go-ahead and cancel.

#include "app/model/ModelValues.h"
#include "app/model/OutputGate.h"

#include <QLocale>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class AppModel;

namespace ExportWarningDialog {

inline constexpr std::string_view message =
    "These stay in the text unless you redact them. You're the final reviewer.";
inline constexpr std::string_view reviewTitle = "Review";
inline constexpr std::string_view redactAllTitle = "Redact all";
inline constexpr std::string_view cancelTitle = "Cancel";

// The gate's verb for the waiting output; copy when none waits.
OutputGate::Verb gateVerb(const std::optional<PendingExport>& pending);
// The flagged items that would leave with the waiting output, read afresh.
int count(const AppModel& model);
// "Copy", "Download", "Export PDF", "Export Excel"…
std::string verb(const std::optional<PendingExport>& pending);
// "We found 3 things that look sensitive. Review before this leaves your computer."
std::string titleText(int count);
// "Export PDF anyway (2 unredacted)", the count grouped as the locale groups digits.
std::string goAheadTitle(const std::optional<PendingExport>& pending, int count, const QLocale& locale = QLocale());
// Whether "Redact all" is offered: the render holds at least one flagged span.
bool offersRedactAll(const AppModel& model);
// The go-ahead: closes the dialog, then asks for the output as acknowledged.
void goAhead(AppModel& model);
// Cancel, Escape and a click on the backdrop.
void cancel(AppModel& model);

}  // namespace ExportWarningDialog
}  // namespace ostrel
