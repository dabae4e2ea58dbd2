#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>

// Runs `work` on a thread of its own and fails the program when it has not returned within
// the limit: a hang ends the test run instead of stalling it.
inline void withinTimeLimit(const std::function<void()>& work, std::chrono::seconds limit = std::chrono::seconds(20))
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(limit) != std::future_status::ready)
    {
        std::fprintf(stderr, "did not finish within %lld s\n", static_cast<long long>(limit.count()));
        std::_Exit(1);
    }
    done.get();
}
