/*
 * Checks the keyed fingerprint of a text against fixed values, an empty text included, and the
 * exit code for bad or missing arguments.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using ostrel::test::runKit;

namespace {

const std::string key = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

TEST(KitFingerprint, PrintsTheFingerprintOfTheTextAsUtf16)
{
    // The same values as `openssl dgst -sha256 -mac HMAC` over the UTF-16LE text.
    EXPECT_EQ(runKit({"fingerprint", "--key", key, "café 😀"}).out,
              "ba8110d7acaa70802c93ee99b56c31aaf8f14dfee4a771066575184970de5c7f\n");
    EXPECT_EQ(runKit({"fingerprint", "--key", key, ""}).out,
              "d38b42096d80f45f826b44a9d5607de72496a415d3f4a1a8c88e3bb9da8dc1cb\n");
}

TEST(KitFingerprint, RefusesAKeyThatIsNot32Bytes)
{
    // In order: 62 digits, which are 31 bytes; 66 digits, which are 33; and the right 64
    // characters ending in g, which is no hex digit.
    for (const std::string& bad : {key.substr(2), key + "00", std::string(63, 'a') + "g"})
        EXPECT_EQ(runKit({"fingerprint", "--key", bad, "x"}).exitCode, 2) << bad;
    EXPECT_EQ(runKit({"fingerprint", "x"}).exitCode, 2);
    EXPECT_EQ(runKit({"fingerprint", "--key", key}).exitCode, 2);
}

}  // namespace
