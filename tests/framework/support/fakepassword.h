#pragma once

#include <optional>
#include <string>

// While a test sets it, the password database answers this home folder for the current user
// (none when empty), so a lookup that falls back to it never reaches the real account.
// Unset, the real database answers.
void setFakePasswordHome(std::optional<std::string> home);
void clearFakePasswordHome();
