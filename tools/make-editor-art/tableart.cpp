// The pictures of the tables and the search field.
#include "art.h"

void addTableArt(std::vector<Bitmap>&) {}
