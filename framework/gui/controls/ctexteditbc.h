#pragma once

#include "ctextedit.h"

// A text edit whose text is made from its value by a converter each time it is drawn.
class CTextEditBC : public VSTGUI::CTextEdit
{
public:
    using SimpleConvert = void (*)(float value, char* text);
    using Convert = void (*)(float value, char* text, void* data);
    using String2FloatConvert = void (*)(char* text, float& value);
    // The converters write into a buffer of this size, terminator included.
    static constexpr size_t kConvertBufferSize = 256;

    using CTextEdit::CTextEdit;

    virtual void setStringConvert(SimpleConvert convert) { simpleConvert = convert; }
    virtual void setStringConvert(Convert convert, void* data)
    {
        userConvert = convert;
        userData = data;
    }
    virtual void setString2FloatConvert(String2FloatConvert convert) { string2FloatConvert = convert; }

    void draw(VSTGUI::CDrawContext* context) override;
    // The text the converters make of the value; the current text without a converter.
    void convertValue();

    CLASS_METHODS(CTextEditBC, CTextEdit)

protected:
    SimpleConvert simpleConvert = nullptr;
    Convert userConvert = nullptr;
    String2FloatConvert string2FloatConvert = nullptr;
    void* userData = nullptr;
};
