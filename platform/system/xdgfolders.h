#pragma once

#include <string>

// The one lookup of the freedesktop.org base-directory layout for the whole plug-in. Every
// answer is an absolute path without a trailing "/", or empty when there is none; a relative
// value in an XDG variable is ignored, as that layout asks. Each folder below the home comes
// from getHomeFolder(), so with HOME unset they all agree on the password database's entry.
// Callable from any thread but the audio thread (they read the environment and files).

// $HOME, else the password database's entry for this user.
std::string getHomeFolder();
std::string getUserDataHome();   // $XDG_DATA_HOME, else ~/.local/share
std::string getUserConfigHome(); // $XDG_CONFIG_HOME, else ~/.config
std::string getSystemDataHome(); // the first entry of $XDG_DATA_DIRS, else /usr/local/share
// XDG_DOCUMENTS_DIR of ~/.config/user-dirs.dirs, else ~/Documents.
std::string getUserDocumentsFolder();
// The trash of the home file system: holds "files" and "info".
std::string getUserTrashFolder();
// A folder only this user can enter (mode 0700), made with a fresh name for this process
// under $XDG_RUNTIME_DIR or /tmp, and made again if it disappears. Empty when it cannot be made.
std::string getPrivateTemporaryFolder();

// Makes every missing folder of an absolute path with mode 0755 (under the umask).
// Failures are ignored; the answer is whether the path is a folder afterwards.
bool makeFolderPath(const std::string& path);
