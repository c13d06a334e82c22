/*
 * Words the error for a database refused because of what lies at its path. The constructor calls
 * describe while the base class is still being initialised, which works because describe is static
 * and uses only its arguments. An empty file is handled first; the other reasons take their noun
 * from kindOf.
 */
#include "ostrelkit/messagesdb/ChatDatabaseFileError.h"

namespace ostrel {
namespace {

std::string kindOf(ChatDatabaseFileError::Reason reason)
{
    using Reason = ChatDatabaseFileError::Reason;
    switch (reason) {
    case Reason::folder:
        return "a folder";
    case Reason::pipe:
        return "a pipe";
    case Reason::device:
        return "a device";
    case Reason::socket:
        return "a socket";
    case Reason::notRegularFile:
    case Reason::empty:
        break;
    }
    // Empty text makes describe fall back to the plain "not a regular file" wording.
    return {};
}

// The advice names the files as the application always meets them; a database of another
// name (given to ostrel-kit) has its own names put in.
std::string withFileName(std::string_view advice, const std::string& name)
{
    static constexpr std::string_view usual = "chat.db";
    std::string text(advice);
    if (name == usual)
        return text;
    // The search resumes after the inserted name. A name such as old-chat.db contains the searched
    // text itself and would otherwise be replaced again without end.
    for (size_t at = text.find(usual); at != std::string::npos; at = text.find(usual, at + name.size()))
        text.replace(at, usual.size(), name);
    return text;
}

}  // namespace

ChatDatabaseFileError::ChatDatabaseFileError(Reason reason, const std::filesystem::path& database,
                                             const std::filesystem::path& file)
    : std::runtime_error(describe(reason, database, file)), reason_(reason), file_(file)
{
}

std::string ChatDatabaseFileError::describe(Reason reason, const std::filesystem::path& database,
                                            const std::filesystem::path& file)
{
    if (reason == Reason::empty)
        return "The Messages database at " + database.string() + " is an empty file, as an interrupted copy leaves it; " +
               withFileName("copy chat.db again.", database.filename().string());
    const std::string kind = kindOf(reason);
    // Paths are compared as written, without a look at the disk. A pipe here reads "is a pipe, not
    // a file."
    if (file == database)
        return "The Messages database at " + database.string() + " is " +
               (kind.empty() ? "not a regular file." : kind + ", not a file.");
    return "The file " + file.string() + " that goes with the Messages database is " +
           (kind.empty() ? std::string("not") : kind + ", not") + " a regular file.";
}

}  // namespace ostrel
