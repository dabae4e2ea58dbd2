// The pictures of the menus.
#include "art.h"

void addMenuArt(std::vector<Bitmap>&) {}
