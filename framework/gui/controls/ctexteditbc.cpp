/*
 * Rebuilds the displayed text from the value on every draw, so a converter's result replaces text
 * set by other means; userConvert takes precedence over simpleConvert.
 */
#include "ctexteditbc.h"

void CTextEditBC::convertValue()
{
    // The converter always learns which view it writes for.
    userData = this;
    char text[kConvertBufferSize] = {};
    if (userConvert)
    {
        userConvert(value, text, userData);
        // Ends the text even if the converter filled all 256 bytes.
        text[sizeof text - 1] = 0;
        setText(text[0] ? text : " ");
    }
    else if (simpleConvert)
    {
        simpleConvert(value, text);
        text[sizeof text - 1] = 0;
        setText(text);
    }
}

void CTextEditBC::draw(VSTGUI::CDrawContext* context)
{
    convertValue();
    CTextEdit::draw(context);
}
