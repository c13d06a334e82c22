// scrub --remove LIST: one message body from stdin, written back with every automatic
// removal of the listed kinds replaced by "[redacted]".

#include "ostrelkit/redaction/BodySplice.h"
#include "ostrelkit/scrubbing/SecretScrubber.h"
#include "tools/kit/Categories.h"
#include "tools/kit/Command.h"
#include "tools/kit/Input.h"

#include <iostream>

namespace ostrel::kit {
namespace {

int runScrub(std::span<const std::string> args)
{
    const Arguments arguments(args, {"remove"});
    if (!arguments.positionals().empty())
        throw UsageError("the body is read from standard input");
    const auto list = arguments.option("remove");
    if (!list)
        throw UsageError("--remove is required");
    const ScrubberCategorySet categories = parseRemovals(*list);

    const U16String body = toUtf16(readStandardInput());
    const auto ranges = SecretScrubber::ranges(U16View(body), categories);
    std::cout << toUtf8(BodySplice::apply(body, BodySplice::mergedRedactions(ranges)));
    return 0;
}

const Registration scrubRegistration({"scrub", "--remove phone,email,postalAddress,otp|all",
                                 "one body from stdin with the automatic removals applied", runScrub});

}  // namespace
}  // namespace ostrel::kit
