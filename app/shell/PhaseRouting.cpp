/*
 * Turns a model phase into the kind, texts and view name of one screen, keeping no state, so equal
 * phases give equal results. Only a failure passes on text from the phase itself.
 */
#include "app/shell/PhaseRouting.h"

namespace ostrel {

PhaseScreen phaseScreen(const ModelPhase& phase)
{
    using Kind = PhaseScreen::Kind;
    // Two phases share the loading kind and differ only in their line of text.
    switch (phase.kind) {
    case ModelPhase::Kind::checking:
        return {Kind::loading, "Checking Messages access…", {}, "LoadingPhase"};
    case ModelPhase::Kind::needsAccess:
        return {Kind::onboarding, {}, {}, "OnboardingView"};
    case ModelPhase::Kind::loadingConversations:
        return {Kind::loading, "Finding your conversations…", {}, "LoadingPhase"};
    case ModelPhase::Kind::ready:
        return {Kind::main, {}, {}, "MainView"};
    case ModelPhase::Kind::unsupported:
        return {Kind::unsupported, {}, {}, "UnsupportedView"};
    case ModelPhase::Kind::noDatabase:
        return {Kind::noDatabase, {}, {}, "NoDatabaseGuidanceView"};
    case ModelPhase::Kind::empty:
        return {Kind::empty, {}, {}, "EmptyGuidanceView"};
    case ModelPhase::Kind::downloading:
        return {Kind::downloading, {}, {}, "DownloadingView"};
    case ModelPhase::Kind::failed:
        return {Kind::failed, failedTitle, phase.message, "ErrorView"};
    }
    // Reached by a kind that no case names: it shows the checking screen, where running off the
    // end would be undefined behaviour.
    return {Kind::loading, "Checking Messages access…", {}, "LoadingPhase"};
}

}  // namespace ostrel
