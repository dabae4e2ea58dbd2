#pragma once

#include <string>

// The file this code was loaded from (the plug-in's .so, or the test executable), and the
// folder holding it. Empty when the system cannot tell.
std::string getModulePath();
std::string getModuleFolder();
