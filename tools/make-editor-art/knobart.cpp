// The pictures of the knobs and sliders.
#include "art.h"

void addKnobArt(std::vector<Bitmap>&) {}
