// The pictures of the shape displays, graphical editors and the keyboard.
#include "art.h"

void addGraphicArt(std::vector<Bitmap>&) {}
