#pragma once

#include <functional>
#include <string>
#include <vector>

// Results as the file routines give them: 0, an errno value or a kFileResult... value.

// Starts a desktop program from an argument list (the program first); answers 0 once it
// is started. Tests put in their own to see what would be started.
using DesktopLauncher = std::function<int(const std::vector<std::string>& arguments)>;

// Answers the launcher that was in place; an empty one puts back spawnDetached.
DesktopLauncher setDesktopLauncher(DesktopLauncher launcher);

// Starts arguments[0], looked up in PATH, with the other arguments as they are: no shell
// sees them. Does not wait; children that have ended are reaped by later calls.
int spawnDetached(const std::vector<std::string>& arguments);

// "file://" and the percent-encoded absolute path.
std::string fileURI(const std::string& path);

// Opens the folder holding the item in the file manager (xdg-open).
int revealInFileManager(const std::string& path);

// Hands a URL to the desktop's handler (xdg-open). A text that starts with "-" would be
// taken for an option, so it is refused.
int openURL(const std::string& url);

// Opens a web or mail address with the desktop's handler; anything else (a file or a
// program's own scheme) is refused. Answers whether it was handed on.
bool openLink(const std::string& url);

// Moves the item into the user's trash in the freedesktop.org layout: the item goes to
// Trash/files under its name (numbered when taken) and Trash/info gets its .trashinfo
// record. Both folders are made (0700) when missing. An item on another file system than
// the trash is refused (EXDEV) rather than copied. On success `trashedPath` is its new path.
int moveToTrash(const std::string& path, std::string& trashedPath);
