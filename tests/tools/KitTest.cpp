#include "support/TestSupport.h"

#include <gtest/gtest.h>

using ostrel::test::runKit;

TEST(Kit, VersionAndUsage)
{
    const auto version = runKit({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("ostrel-kit ")) << version.out;

    const auto unknown = runKit({"no-such-command"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown command"), std::string::npos);

    EXPECT_EQ(runKit({}).exitCode, 2);
}
