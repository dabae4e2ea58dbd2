#pragma once

#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace grapheditor_test
{
// Runs `work` and fails when it does not come back in time; a hung loop would otherwise
// hold the whole suite, so the process ends there.
inline void finishesWithin(std::chrono::milliseconds limit, std::function<void()> work, const char* what)
{
    std::packaged_task<void()> task(std::move(work));
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " did not finish in time";
        std::fprintf(stderr, "%s hangs\n", what);
        std::_Exit(1);
    }
    worker.join();
    done.get();
}

// The open polyline strokes in one colour, point by point.
inline std::vector<VSTGUI::CPoint> polylineOf(const VSTGUI::CDrawLog& log, const VSTGUI::CColor& colour)
{
    std::vector<VSTGUI::CPoint> points;
    for (const VSTGUI::CDrawCall& call : log)
    {
        if (call.kind != VSTGUI::CDrawCall::kLine || !(call.color == colour))
            continue;
        const VSTGUI::CPoint from(call.rect.left, call.rect.top);
        if (points.empty() || !(points.back() == from))
            points.push_back(from);
        points.emplace_back(call.rect.right, call.rect.bottom);
    }
    return points;
}

// The lines of a listener's log whose text begins with `prefix`.
inline VSTGUI::harness::Log linesStarting(const VSTGUI::harness::Log& log, const std::string& prefix)
{
    VSTGUI::harness::Log lines;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}
} // namespace grapheditor_test
