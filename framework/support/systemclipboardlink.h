#pragma once

#include "clipboard.h"

// The general board and the X11 CLIPBOARD of the editor windows. While a window is open the
// board is offered there through the system hook, and what another program (or a text field)
// put there since is read back into the board before it is read.

// Replaces the board's items with the CLIPBOARD's content when that is no longer the
// board's own offer; false when the board stays as it is. Takes the board's lock itself.
bool takeFromSystemClipboard(Pasteboard& board);
