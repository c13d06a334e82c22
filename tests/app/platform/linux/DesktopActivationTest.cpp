/*
 * Checks two static helpers that work on a launcher's startup id: one reads the launch time from
 * its end, the other builds the message that ends the launch feedback, cut into pieces.
 */
#include "app/platform/linux/DesktopActivation.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(DesktopActivation, ReadsTheLaunchTimeOfAStartupId)
{
    struct Case {
        std::string id;
        std::optional<uint32_t> time;
    };
    // The last _TIME counts, and digits must fill the rest of the id. 4294967295 is the largest
    // value that fits; one more gives no time instead of wrapping to 0, which is itself a valid
    // time.
    const Case cases[] = {
        {"gnome-shell-2345-host-ostrel-3_TIME123456", 123456u},
        {"kde_TIME0", 0u},
        {"a_TIME1_TIME4294967295", 4294967295u},
        {"no-time-here", std::nullopt},
        {"cut_TIME", std::nullopt},
        {"late_TIME12x", std::nullopt},
        {"huge_TIME4294967296", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopActivation::startupTime(c.id), c.time) << c.id;
}

// The launcher reads the pieces back into one nul-ended message.
TEST(DesktopActivation, EndsTheLaunchFeedbackInPiecesOfTwentyBytes)
{
    for (const std::string& id : {std::string("x"), std::string("launcher-1_TIME9"), std::string("quo\"te\\d-id_TIME5")}) {
        const std::vector<QByteArray> pieces = DesktopActivation::startupRemoval(id);
        QByteArray joined;
        for (const QByteArray& piece : pieces) {
            ASSERT_EQ(piece.size(), 20);
            joined += piece;
        }
        QByteArray escaped;
        for (const char c : id) {
            if (c == '"' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        const QByteArray expected = "remove: ID=\"" + escaped + "\"";
        // Keeps the read of the closing nul inside the joined bytes.
        ASSERT_GE(joined.size(), expected.size() + 1);
        EXPECT_EQ(joined.left(expected.size()), expected) << id;
        EXPECT_EQ(joined.at(expected.size()), '\0') << "the message ends with a nul byte";
        // For the id x the text takes 14 bytes, so one piece leaves 6 over, nul included.
        EXPECT_LT(joined.size() - expected.size(), 21) << "no piece more than the message needs";
    }
}

}  // namespace
}  // namespace ostrel::test
