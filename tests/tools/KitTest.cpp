/*
 * Checks the kit's outermost behaviour: --version answers on standard output with exit code 0,
 * while an unknown command or no command ends with 2.
 */
#include "support/TestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

using ostrel::test::runKit;

TEST(Kit, VersionAndUsage)
{
    const auto version = runKit({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("ostrel-kit ")) << version.out;

    const auto unknown = runKit({"no-such-command"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(ostrel::test::hasText(unknown.err, "unknown command"));

    EXPECT_EQ(runKit({}).exitCode, 2);
}
