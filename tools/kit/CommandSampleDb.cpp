// ostrel-kit sample-db: writes a realistic sample Messages database (and contacts file).

#include "tools/kit/Command.h"
#include "tools/sampledb/Generator.h"

#include <filesystem>
#include <iostream>
#include <limits>

namespace ostrel::kit {
namespace {

// The value is parsed as long long and compared with the limits of int before it is narrowed, so
// 3000000000 is refused as a usage error and does not turn into some other number.
int intOption(const Arguments& args, std::string_view name, int fallback)
{
    const long long value = args.integer(name, fallback);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw UsageError("--" + std::string(name) + " is out of range");
    return static_cast<int>(value);
}

int runSampleDb(std::span<const std::string> raw)
{
    const Arguments args(raw, {"seed", "people", "groups", "messages", "contacts"});
    if (args.positionals().size() > 1)
        throw UsageError("too many arguments");
    const std::filesystem::path out = args.positional(0, "OUT.db");

    sample::GeneratorOptions options;
    // A negative seed is refused before the cast, which would turn -1 into the largest 64-bit
    // value.
    const long long seed = args.integer("seed", 1);
    if (seed < 0)
        throw UsageError("--seed takes a whole number of 0 or more");
    options.seed = static_cast<uint64_t>(seed);
    // The fallback is the value the options object starts with, so leaving out a flag keeps the
    // generator's own default.
    options.people = intOption(args, "people", options.people);
    options.groups = intOption(args, "groups", options.groups);
    options.messages = intOption(args, "messages", options.messages);
    // The generator's own rules run before any path is looked at. Their invalid_argument becomes a
    // UsageError, so a bad value is reported like other mistakes on the command line.
    try {
        sample::validate(options);
    } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
    }
    std::optional<std::filesystem::path> contacts;
    if (auto value = args.option("contacts"))
        contacts = *value;

    // Both output paths are checked before generate runs, so a contacts file that already exists
    // stops the command before a database has been written.
    std::error_code error;
    if (std::filesystem::exists(out, error)) {
        std::cerr << "ostrel-kit sample-db: " << out.string()
                  << " already exists; sample-db never overwrites a file, choose a new name\n";
        return 1;
    }
    if (contacts && std::filesystem::exists(*contacts, error)) {
        std::cerr << "ostrel-kit sample-db: " << contacts->string()
                  << " already exists; sample-db never overwrites a file, choose a new name\n";
        return 1;
    }

    const sample::GeneratorSummary summary = sample::generate(out, options, contacts);
    std::cout << "sample-db: " << out.string() << ": " << sample::describe(summary) << '\n';
    return 0;
}

const Registration sampleDbRegistration{{
    "sample-db",
    "OUT.db [--seed N] [--people N] [--groups N] [--messages N] [--contacts OUT.vcf]",
    "write a new sample Messages database (and a vCard contacts file) made from a seed",
    runSampleDb,
}};

}  // namespace
}  // namespace ostrel::kit
