#pragma once

// The built-in help: nine short articles, one per topic, and the search over them. The
// texts come from the compiled-in data file, the fit article from the AI target catalogue;
// each text is written for this desktop (HelpKeys::localized). Plain data and functions:
// nothing here touches the model, the disk or the network.

#include "app/tour/HelpArticle.h"
#include "app/tour/HelpKeys.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct TargetCatalog;

namespace HelpLibrary {

// The library for the desktop as it is now: with a tray or without one (QuickCopyTray, as
// What's New and Settings ask it, on the GUI thread). Each of the two is built on first use
// and never again in this process.
const std::vector<HelpArticle>& articles();
// The library over `catalog`, with key combinations found by `resolver`; on a desktop that
// shows no tray (`trayAvailable` false) no article sends the user to the tray icon.
std::vector<HelpArticle> build(const TargetCatalog& catalog, const HelpKeys::Resolver& resolver,
                               bool trayAvailable = true);
// The articles of the data file as written there (Mac texts, no fit article).
std::vector<HelpArticle> dataArticles();

// The first article of `articles()` on `topic`, or nothing.
std::optional<HelpArticle> article(HelpTopic topic);

// The articles that hold every word of `query` (case and accents ignored), those whose
// title holds them all first; each group in the given order. No word: all of them.
std::vector<HelpArticle> search(const QString& query, const std::vector<HelpArticle>& articles);

// The fit article for `catalog`, with the month written in the current locale.
HelpArticle limitsArticle(const TargetCatalog& catalog);
// 16,000 → "16K", 1,050,000 → "1.05M" (the current locale's number format).
QString tokens(int64_t count);

}  // namespace HelpLibrary
}  // namespace ostrel
