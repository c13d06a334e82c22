#pragma once

// Helpers shared by the benchmark programs: the cached 1,000,000-message sample, work run
// in a child process so that its memory is its own, and that process's peak memory.

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "tests/support/LoadedConversation.h"
#include "tools/sampledb/Generator.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <string>

namespace ostrel::bench {

struct SampleFiles {
    std::filesystem::path db;
    std::filesystem::path vcf;
};

// The sample of 1,000,000 messages (seed 1) with its contacts file, generated once and
// kept in the working folder as <stem>.db and <stem>.vcf. Delete them after a change of
// the generator.
inline SampleFiles millionMessageSample(const std::string& stem)
{
    SampleFiles files{std::filesystem::absolute(stem + ".db"), std::filesystem::absolute(stem + ".vcf")};
    if (!std::filesystem::exists(files.db) || !std::filesystem::exists(files.vcf)) {
        std::filesystem::remove(files.db);
        std::filesystem::remove(files.vcf);
        const auto summary = sample::generate(files.db, {.seed = 1, .messages = 1'000'000}, files.vcf);
        std::cout << "generated " << sample::describe(summary) << '\n';
    }
    return files;
}

using LoadedConversation = test::LoadedConversation;

// The largest conversation of a sample, loaded with its contacts and read (events
// included for a group), announced on standard output.
inline LoadedConversation largestConversation(const SampleFiles& files)
{
    ConversationLoader::Source source;
    source.database = files.db;
    source.contactsFile = files.vcf;
    const ConversationLoader::Result result = ConversationLoader::load(GroupStitch::fuzzy, source);
    const Conversation* largest = nullptr;
    for (const Conversation& conversation : result.conversations)
        if (largest == nullptr || conversation.messageCount > largest->messageCount)
            largest = &conversation;
    LoadedConversation loaded{*largest, result.resolvedLabels,
                              ConversationReader{*result.db, result.resolvedLabels}.read(*largest, largest->isGroup)};
    std::cout << "conversation " << largest->displayName << ": " << loaded.read.records.size() << " records\n";
    return loaded;
}

// Runs `body` in a child process and ends the program when the child fails.
template <class Body>
void inChild(Body&& body)
{
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
        body();
        std::cout.flush();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "the child process failed\n";
        std::exit(1);
    }
}

// The peak resident memory of this process (VmHWM), as /proc/self/status writes it.
inline std::string peakMemory()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return line.substr(6);
    return "unknown";
}

// Processor time of every thread of this process so far, user and system, in seconds.
inline double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace ostrel::bench
