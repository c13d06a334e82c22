// sample-blobs --kind body|payload --out DIR [--count N]: writes generated attributed
// bodies or app-message payloads as files, one blob each (fuzz seeds, manual checks).

#include "tools/kit/Command.h"

#include "tools/sampledb/SampleBlobs.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace ostrel::kit {
namespace {

int runSampleBlobs(std::span<const std::string> args)
{
    const Arguments arguments(args, {"kind", "out", "count"});
    const auto kind = arguments.option("kind");
    const auto out = arguments.option("out");
    if (!kind || (*kind != "body" && *kind != "payload"))
        throw UsageError("--kind takes body or payload");
    if (!out)
        throw UsageError("missing --out");
    // The count is checked even for payloads, though only typicalBodies uses it. The range test
    // has to come before the cast to size_t, where -1 would become a huge number.
    const long long count = arguments.integer("count", 40);
    if (count < 1 || count > 100000)
        throw UsageError("--count takes 1 to 100000");
    const auto blobs = *kind == "body" ? sample::typicalBodies(static_cast<size_t>(count)) : sample::typicalPayloads();
    // A folder that already exists is accepted, and a file in it with the same generated name is
    // emptied and written again.
    std::filesystem::create_directories(*out);
    for (const auto& blob : blobs) {
        const auto path = std::filesystem::path(*out) / ("generated-" + blob.name);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(blob.bytes.data()), static_cast<std::streamsize>(blob.bytes.size()));
        // Writing to a stream that did not open does nothing and leaves it failed, so this one
        // test covers a failed open too. Files written before the failure stay in the folder.
        if (!file)
            throw std::runtime_error("cannot write " + path.string());
    }
    std::cout << blobs.size() << '\n';
    return 0;
}

const Registration sampleBlobsRegistration{Command{"sample-blobs", "--kind body|payload --out DIR [--count N]",
                                        "writes generated attributed bodies or app-message payloads, one file each",
                                        runSampleBlobs}};

}  // namespace
}  // namespace ostrel::kit
