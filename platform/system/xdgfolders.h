#pragma once

#include <string>

// Base folders of the freedesktop.org layout. Each answer is an absolute path without a
// trailing slash, or empty when the environment names none.
std::string getUserDataFolder();   // $XDG_DATA_HOME, else $HOME/.local/share
std::string getSystemDataFolder(); // the first entry of $XDG_DATA_DIRS, else /usr/local/share

// Makes every missing folder of an absolute path with mode 0755 (under the umask).
// Failures are ignored; the answer is whether the path is a folder afterwards.
bool makeFolderPath(const std::string& path);
