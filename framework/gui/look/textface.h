#pragma once

#include "cabsrect.h"
#include "vstguitypes.h"

#include <string>

class CBitmapFont;

namespace VSTGUI
{
class CDrawContext;
class CFontDesc;
} // namespace VSTGUI

// How the editor's buttons and menus letter themselves: one look for both.
struct TextFace
{
    int64_t style = 0;
    VSTGUI::CColor fontColour;
    VSTGUI::CColor backColour;
    VSTGUI::CColor frameColour;
    VSTGUI::CColor shadowColour;
    VSTGUI::CFontDesc* font = nullptr;
    CBitmapFont* bitmapFont = nullptr;
    CAbsRect inset;
    VSTGUI::CHoriTxtAlign horizontal = VSTGUI::kCenterText;
    long vertical = 0;
};

// The back colour over the rectangle, framed in the frame colour unless the style has
// NoFrame, 3DIn or 3DOut.
void drawTextPlate(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const TextFace& face);
// The 3DIn or 3DOut edges, then the text within the inset margins (unless NoText), with the
// bitmap font when there is one, else with the font and an optional shadow.
void drawTextFace(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const TextFace& face,
                  const char* text);

// The text as it fits `width` in the context's font, or the bitmap font when there is one:
// whole when it fits, otherwise cut at a character boundary and ended with an ellipsis ("..."
// for text the bitmap font's sheet holds, so it stays in the sheet).
std::string fittedText(VSTGUI::CDrawContext* context, CBitmapFont* font, const std::string& text,
                       VSTGUI::CCoord width);
