// A PDF being made ends as soon as its thread's work is asked to stop, and is made whole when
// nothing asks.

#include "app/documents/PDFRenderer.h"

#include "ostrelkit/base/WorkStop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace ostrel;

namespace {

// A day of messages long enough for several pages.
DocumentExport manyPages()
{
    DocumentExport document{{"Dana Whitfield", "2024-03-05 \u2013 2024-03-05", 200},
                            {{"Tuesday, March 5, 2024", {}}}};
    for (int n = 0; n < 200; ++n)
        document.sections[0].messages.push_back({n % 2 ? "Them" : "Me", "09:00", "Message " + std::to_string(n), ""});
    return document;
}

TEST(PDFRendererStop, ARenderAskedToStopThrowsAndOneLeftAloneIsWhole)
{
    const DocumentExport document = manyPages();
    const DocumentBytes whole = PDFRenderer::render(document);
    ASSERT_TRUE(whole.ok()) << whole.reason();
    EXPECT_TRUE(whole.bytes().starts_with("%PDF-"));

    std::atomic<bool> stop{true};
    const WorkStop::Scope scope(stop);
    EXPECT_THROW(PDFRenderer::render(document), WorkStopped);
}

}  // namespace
