#pragma once

// Tests that must hold on every instruction-set path: each path a parameter named after it,
// skipped where the processor cannot run it, so the test list says which paths were tested.

#include "cq7isa.h"

#include <gtest/gtest.h>

#include <ostream>

// The path by its name in test lists and messages.
inline void PrintTo(cq7isa path, std::ostream* out)
{
    *out << cq7isaName(path);
}

// The path taken for the scope, the one before restored at its end.
class PathScope
{
public:
    // The path before is read first: members start in the order they are declared.
    explicit PathScope(cq7isa path) : before(cq7isaPath()), chosen(cq7isaChoose(path)) {}
    ~PathScope() { cq7isaChoose(before); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    const cq7isa before;

public:
    const bool chosen;
};

class OnEveryPath : public testing::TestWithParam<cq7isa>
{
protected:
    void SetUp() override
    {
        if (GetParam() > cq7isaSupported())
            GTEST_SKIP() << "the processor cannot run the " << cq7isaName(GetParam()) << " path";
        ASSERT_TRUE(scope.chosen);
    }
    PathScope scope{GetParam()};
};

// A file's suite of such tests: class Suite : public OnEveryPath {}; CQ7_ON_EVERY_PATH(Suite);
#define CQ7_ON_EVERY_PATH(fixture)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Path, fixture, testing::Values(kIsaBaseline, kIsaAvx2, kIsaAvx512),             \
                             [](const testing::TestParamInfo<cq7isa>& info) { return cq7isaName(info.param); })
