// The pictures of the envelope and step-sequencer editors.
#include "art.h"

void addGraphicEditorArt(std::vector<Bitmap>&)
{
}
