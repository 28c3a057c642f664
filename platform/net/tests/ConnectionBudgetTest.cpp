/*
 * Tests which unproven connections a ConnectionBudget gives up when a new one is admitted, and
 * which leave it by proving themselves or being released. The first test runs tables of admissions
 * against limits for the whole listener and for each peer; the second follows a few connections
 * through their lives.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/ConnectionBudget.h"

namespace {

using platform::ConnectionBudget;

TEST(ConnectionBudgetTest, EvictsTheOldestInTheScopeOfTheLimitReached) {
    struct Step {
        const char* peer;
        std::vector<int> evicted;  // indexes of earlier steps
    };
    struct Case {
        const char* name;
        ConnectionBudget::Limits limits;
        std::vector<Step> steps;
    };
    // In the second case peer "a" may have 2: step 3 displaces step 0, step 4 displaces step 2,
    // its oldest by then, and "b" still has room for step 5. In the third no peer reaches its own
    // limit, so the listener's 3 makes "d" displace "a" and then "b".
    const Case cases[] = {
        {"within both limits", {4, 2}, {{"a", {}}, {"b", {}}, {"a", {}}, {"b", {}}}},
        {"a peer at its limit displaces its own oldest",
         {8, 2},
         {{"a", {}}, {"b", {}}, {"a", {}}, {"a", {0}}, {"a", {2}}, {"b", {}}}},
        {"the listener at its limit displaces the oldest of all",
         {3, 3},
         {{"a", {}}, {"b", {}}, {"c", {}}, {"d", {0}}, {"d", {1}}}},
        {"a flood from one peer never displaces another",
         {4, 2},
         {{"phone", {}}, {"x", {}}, {"x", {}}, {"x", {1}}, {"x", {2}}, {"x", {3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionBudget budget(c.limits);
        std::vector<ConnectionBudget::Id> ids;
        for (const Step& step : c.steps) {
            const ConnectionBudget::Admission admission = budget.admit(step.peer);
            EXPECT_NE(admission.id, 0u);
            // The table names evicted connections by step, as ids are known only at run time; each
            // index must be below the current step.
            std::vector<ConnectionBudget::Id> expected;
            for (const int index : step.evicted) {
                expected.push_back(ids[static_cast<std::size_t>(index)]);
            }
            EXPECT_EQ(admission.evicted, expected) << "admitting " << ids.size();
            ids.push_back(admission.id);
            // Checked after every admission: an eviction has to make room at once, not later.
            EXPECT_LE(budget.unproven(), c.limits.maxUnproven);
            EXPECT_LE(budget.unprovenFrom(step.peer), c.limits.maxUnprovenPerPeer);
        }
    }
}

TEST(ConnectionBudgetTest, ProvenAndReleasedConnectionsLeaveTheBudget) {
    ConnectionBudget budget({2, 2});
    const auto first = budget.admit("a");
    const auto second = budget.admit("a");
    EXPECT_TRUE(budget.prove(first.id));
    EXPECT_FALSE(budget.prove(first.id));  // once
    EXPECT_EQ(budget.unproven(), 1u);
    // Room for another without displacing the unproven one.
    const auto third = budget.admit("a");
    EXPECT_TRUE(third.evicted.empty());
    budget.release(second.id);
    budget.release(second.id);  // unknown now: ignored
    EXPECT_EQ(budget.unproven(), 1u);
    // The listener's limit: the oldest of all gives way, and cannot prove
    // itself afterwards.
    const auto fourth = budget.admit("b");
    // The budget holds third and fourth, its limit of 2, while "b" has only one, so the oldest of
    // all goes although it belongs to "a".
    const auto fifth = budget.admit("b");
    EXPECT_EQ(fifth.evicted, std::vector<ConnectionBudget::Id>{third.id});
    EXPECT_FALSE(budget.prove(third.id));
    EXPECT_TRUE(budget.prove(fourth.id));
}

}  // namespace
