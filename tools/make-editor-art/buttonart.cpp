// The pictures of the buttons.
#include "art.h"

void addButtonArt(std::vector<Bitmap>&) {}
