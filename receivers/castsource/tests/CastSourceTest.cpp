/*
 * Exercises the ownership rules of the cast session: how claim, current source and reset depend on
 * each other, how the owner's address follows the claim, and who wins under contention. The state
 * under test is process-wide and outlives a test, so the fixture puts it back first. A claim that
 * goes out of scope releases nothing.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "receivers/castsource/AndroidWifiCastClaim.h"
#include "receivers/castsource/CastSession.h"

namespace {

using receivers::CastSourceKind;

class CastSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        receivers::resetCastSource();
        receivers::activeAndroidWifiCastId.store(0);
        receivers::androidWifiCastIdCounter.store(0);
        // Raised on purpose, so that a successful claim can be seen to lower it.
        receivers::castStopRequested.store(true);
    }
};

TEST_F(CastSourceTest, FirstAndroidWifiConnectionOwnsSecondIsRefused) {
    receivers::AndroidWifiCastClaim first;
    ASSERT_TRUE(first.claim());
    EXPECT_EQ(first.castId(), 1u);
    EXPECT_EQ(receivers::currentCastSource.load(), CastSourceKind::AndroidWifi);
    EXPECT_TRUE(receivers::castSessionActive.load());
    EXPECT_FALSE(receivers::castStopRequested.load());

    receivers::AndroidWifiCastClaim second;
    EXPECT_FALSE(second.claim());
    EXPECT_EQ(second.castId(), 0u);
    // The source was no longer None, so no id was spent.
    EXPECT_EQ(receivers::androidWifiCastIdCounter.load(), 1u);

    // After the owner's release but before the reset, new connections are
    // still refused.
    EXPECT_TRUE(first.release());
    // The first release set the claim's id to 0, so nothing is left to give back.
    EXPECT_FALSE(first.release());
    EXPECT_EQ(receivers::currentCastSource.load(), CastSourceKind::AndroidWifi);
    receivers::AndroidWifiCastClaim third;
    EXPECT_FALSE(third.claim());

    receivers::resetCastSource();
    // Needs both steps: the release zeroed the owner id and the reset made the source None. The
    // counter goes from 1 to 2 because the refused claims stopped at the source test.
    EXPECT_TRUE(third.claim());
    EXPECT_EQ(third.castId(), 2u);
}

TEST_F(CastSourceTest, TheOwnersAddressLastsWhileItOwnsTheSession) {
    EXPECT_EQ(receivers::androidWifiOwnerAddress(), "");
    receivers::AndroidWifiCastClaim phone;
    ASSERT_TRUE(phone.claim("192.168.1.20"));
    EXPECT_EQ(receivers::androidWifiOwnerAddress(), "192.168.1.20");
    receivers::AndroidWifiCastClaim other;
    EXPECT_FALSE(other.claim("192.168.1.66"));
    EXPECT_EQ(receivers::androidWifiOwnerAddress(), "192.168.1.20");
    // The handler takes the claim over from the server.
    receivers::AndroidWifiCastClaim moved(std::move(phone));
    // The move constructor leaves the old claim with id 0 and no ownership, so only the new one
    // can release.
    EXPECT_FALSE(phone.sessionOwner());
    EXPECT_FALSE(phone.release());
    EXPECT_EQ(receivers::androidWifiOwnerAddress(), "192.168.1.20");
    EXPECT_TRUE(moved.release());
    EXPECT_EQ(receivers::androidWifiOwnerAddress(), "");
}

TEST_F(CastSourceTest, LateReleaseNeverClearsNewerOwner) {
    receivers::AndroidWifiCastClaim old;
    ASSERT_TRUE(old.claim());
    // Simulate a newer owner having replaced the id (after a reset).
    receivers::activeAndroidWifiCastId.store(42);
    // The claim holds id 1; its exchange expects 1, finds 42 and changes nothing.
    EXPECT_FALSE(old.release());
    EXPECT_EQ(receivers::activeAndroidWifiCastId.load(), 42u);
}

TEST_F(CastSourceTest, OnlyOneOfManyRacingClaimsWins) {
    for (int round = 0; round < 50; ++round) {
        receivers::resetCastSource();
        // A winning claim of the previous round was destroyed without release; its leftover id
        // would make the Android claims of this round fail.
        receivers::activeAndroidWifiCastId.store(0);
        std::atomic<int> winners{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([&winners, i] {
                // Threads 0 and 2 take the source directly, 1 and 3 through a claim, so both paths
                // compete for the same None.
                if (i % 2 == 0) {
                    if (receivers::takeCastSourceFromNone(CastSourceKind::AppleWifi)) {
                        winners.fetch_add(1);
                    }
                } else {
                    receivers::AndroidWifiCastClaim claim;
                    if (claim.claim()) {
                        winners.fetch_add(1);
                    }
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        EXPECT_EQ(winners.load(), 1);
    }
}

}  // namespace
