#pragma once

#include <cstdint>
#include <string>

// The n-th occurrence of c counted from the end of the text (n from 1); null when there
// are fewer.
const char* strnrchr(const char* text, char c, int32_t n);

// Cuts a backslash-separated path after its (n + 1)-th backslash from the end, removing
// the file name and the last n folder levels; a path with fewer is left. Answers 0.
int32_t WinNDirectoryStepsDown(std::string& path, int32_t n);
