// The pictures of the browsers.
#include "art.h"

void addBrowserArt(std::vector<Bitmap>&) {}
