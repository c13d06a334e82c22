#pragma once

// The sample Messages database: a realistic history of one owner with a few dozen
// people, from a handful of messages to millions, made deterministically from a seed.
// Tests that need exact rows use `Fixture`; this adds the realistic mix on top of it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::sample {

struct GeneratorOptions {
    uint64_t seed = 1;
    int people = 40;        // correspondents besides the owner
    int groups = 8;         // group chats; the first three also get a twin or successor chat
    int messages = 20000;   // messages planned; group events, poll votes and note-to-self echoes add a few
    // Newer rows keep most bodies only as attributedBody archives. Without this every body
    // is written to the text column alone, as before archived bodies existed; everything
    // else in the file stays the same for a seed.
    bool archivedBodies = true;
};

struct GeneratorSummary {
    int64_t handles = 0;
    int64_t chats = 0;
    int64_t messages = 0;
    int64_t attachments = 0;
    int64_t contacts = 0;              // cards written, 0 without a contacts file
    int64_t largestChatMessages = 0;
};

// The owner of every generated history: the note-to-self chat talks to `ownerPhone`,
// and the owner's messages carry one of these addresses as their caller id.
inline constexpr std::string_view ownerPhone = "+14155550100";
inline constexpr std::string_view ownerEmail = "robin.sample@icloud.com";

// Throws std::invalid_argument naming the option that is out of range.
void validate(const GeneratorOptions& options);

// Writes a new database at `db` and, when asked, a vCard 3.0 file of the people's
// contacts. Neither file may exist yet; on failure nothing of the new files is left.
GeneratorSummary generate(const std::filesystem::path& db, const GeneratorOptions& options,
                          const std::optional<std::filesystem::path>& contactsVcf = std::nullopt);

// "120 handles, 64 chats, 20013 messages, 1804 attachments" (and ", 36 contacts").
std::string describe(const GeneratorSummary& summary);

}  // namespace ostrel::sample
