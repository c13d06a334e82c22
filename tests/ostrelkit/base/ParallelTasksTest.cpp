#include "ostrelkit/base/ParallelTasks.h"

#include <sched.h>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ParallelTasks, TheDefaultCountIsTheProcessorsThisThreadMayRunOn)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(defaultThreadCount(), static_cast<unsigned>(CPU_COUNT(&before)));

    // Narrowed to one processor, as `taskset -c 0` would: one thread.
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned narrowed = defaultThreadCount();
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(narrowed, 1u);
}

}  // namespace
}  // namespace ostrel
