// The compiled-in prompts. Every text is kept byte for byte: the dashes are U+2014, the
// ellipsis U+2026, the apostrophes plain ASCII.

#include "ostrelkit/prompts/PromptLibrary.h"

namespace ostrel {

// The list is a function-local static: the first call builds it, the language makes other threads
// wait while that happens, and it stays until the process ends. Callers can therefore keep the
// returned reference, or pointers to its entries, for as long as they run before static
// destruction.
const std::vector<Prompt>& PromptLibrary::builtin()
{
    // Each entry is filled by position, so a change to the member order of Prompt must be repeated
    // in all six. The fifth value is true only for "find", the one body that holds {topic}, which
    // it does twice. Only "summarize" gives the sixth and seventh values, a title and a body
    // worded for a group; the others pass std::nullopt. Adjacent literals join with nothing
    // between them, so a piece that is continued ends in its own space.
    static const std::vector<Prompt> prompts{
        {"summarize", "Summarize this relationship",
         "Summarize this relationship based on the conversation above: how it started, how it's evolved, the major "
         "turning points, the current state, and the overall dynamic. Write it as a narrative, not bullet points.",
         PromptKind::holistic, false, "Summarize this group",
         "Summarize what this group is about \u2014 the key threads, decisions, and who's involved. Write it as a "
         "narrative, not bullet points.",
         PromptOrigin::ostrel()},
        {"tone", "Analyze the tone and dynamic",
         "Analyze the tone and dynamic of the conversation above. Who tends to lead, who follows? What's the emotional "
         "temperature? Point out recurring patterns, friction points, and any red or green flags \u2014 quote specific "
         "messages as evidence.",
         PromptKind::holistic, false, std::nullopt, std::nullopt, PromptOrigin::ostrel()},
        {"commitments", "Extract every commitment",
         "Go through the conversation above and extract every commitment, promise, plan, or agreement either person "
         "made. For each, note who made it, what it was, the date, and whether the thread shows it was followed "
         "through. Present it as a checklist.",
         PromptKind::needle, false, std::nullopt, std::nullopt, PromptOrigin::ostrel()},
        {"timeline", "Make a timeline of key moments",
         "Build a chronological timeline of the key moments in the conversation above \u2014 first contact, "
         "milestones, notable events, turning points, and significant gaps. Give a date and a one-line description "
         "for each. Focus on what actually mattered, not every message.",
         PromptKind::holistic, false, std::nullopt, std::nullopt, PromptOrigin::ostrel()},
        {"find", "Find what we said about\u2026",
         "Find everything related to {topic} in the conversation above. Pull out every relevant message with its "
         "date, quote the important parts, and summarize what was said. Call out any decisions, plans, or "
         "disagreements about {topic} specifically.",
         PromptKind::needle, true, std::nullopt, std::nullopt, PromptOrigin::ostrel()},
        {"draft_reply", "Draft a reply in my voice",
         "Based on the conversation above, draft a reply I could send to their most recent message. Match my voice "
         "\u2014 my phrasing, my level of formality, and my typical message length \u2014 so it sounds like me, not a "
         "generic assistant.",
         PromptKind::holistic, false, std::nullopt, std::nullopt, PromptOrigin::ostrel()},
    };
    // Returned by const reference, so no strings are copied here; a caller that wants a changed
    // list has to copy the vector first.
    return prompts;
}

}  // namespace ostrel
