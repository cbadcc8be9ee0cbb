// Pacing to 60 fields per second on a clock the test moves: sleeps end
// about 1 ms before the due time and the rest is spun, a short stall is
// made up by fields that do not wait, a long one restarts the schedule.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/present.h"

namespace {

double now_s;
std::vector<unsigned> sleeps;
double spin_step = 0.0001;  // each read of the clock while spinning costs this

double test_clock() {
    double t = now_s;
    now_s += spin_step;
    return t;
}
void test_sleep(unsigned ms) {
    sleeps.push_back(ms);
    now_s += ms / 1000.0;
}

class PacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        now_s = 100.0;
        sleeps.clear();
        next_field_time = -1.0;
        pace_clock = test_clock;
        pace_sleep_ms = test_sleep;
    }
    void TearDown() override {
        pace_clock = nullptr;
        pace_sleep_ms = nullptr;
    }
};

TEST_F(PacingTest, TheFirstFieldStartsTheScheduleAndWaitsOneField) {
    pace_field();
    EXPECT_NEAR(next_field_time, 100.0 + 1.0 / 60, 1e-9);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0], 15u);  // (16.67 - 0.1 - 1) ms, truncated
    EXPECT_GE(now_s, next_field_time);
    EXPECT_LT(now_s, next_field_time + 0.001);
}

TEST_F(PacingTest, AWaitOfTwoMillisecondsOrLessIsSpun) {
    pace_field();
    sleeps.clear();
    now_s = next_field_time + 1.0 / 60 - 0.0019;  // the next field is due in 1.9 ms
    pace_field();
    EXPECT_TRUE(sleeps.empty());
    EXPECT_GE(now_s, next_field_time);
}

TEST_F(PacingTest, AShortStallIsMadeUpWithoutWaiting) {
    pace_field();
    const double start = next_field_time - 1.0 / 60;
    now_s += 0.1;  // 100 ms behind: about six fields
    sleeps.clear();
    int unwaited = 0;
    while (true) {
        size_t before = sleeps.size();
        pace_field();
        if (sleeps.size() != before) break;
        unwaited++;
    }
    EXPECT_GE(unwaited, 5);
    EXPECT_LE(unwaited, 6);
    // The schedule kept its grid: no time was dropped.
    double fields = (next_field_time - start) * 60;
    EXPECT_NEAR(fields, std::round(fields), 1e-6);
}

TEST_F(PacingTest, ALongStallRestartsTheScheduleFromNow) {
    pace_field();
    now_s += 1.0;
    const double stalled = now_s;
    pace_field();
    EXPECT_NEAR(next_field_time, stalled + 1.0 / 60, 1e-3);
}

}  // namespace
