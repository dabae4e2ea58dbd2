#pragma once

// The framework's debug print: prints nothing, but callers' formats are still checked.
[[gnu::format(printf, 1, 2)]] inline void DebugOut(const char*, ...) {}
