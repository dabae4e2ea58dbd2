// The XML writer of the layout document and the elements every part of it writes.
#include "layout.h"

namespace
{
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}
} // namespace

std::string rect(int x, int y, int w, int h)
{
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

void Writer::open(const std::string& element, const Attributes& attributes, bool empty)
{
    text << std::string(depth * 2, ' ') << '<' << element;
    for (const auto& [name, value] : attributes)
        text << ' ' << name << "=\"" << escape(value) << '"';
    text << (empty ? "/>\n" : ">\n");
    if (!empty)
    {
        ++depth;
        stack.push_back(element);
    }
}

void Writer::close()
{
    --depth;
    text << std::string(depth * 2, ' ') << "</" << stack.back() << ">\n";
    stack.pop_back();
}

void fontChild(Writer& out, const char* font, const char* colour)
{
    out.open("Font", {{"Name", font}, {"Color", colour}}, true);
}

// Captions are mouse-blind, so a click on one reaches what lies below: the splash's own
// closing click among them.
void label(Writer& out, int x, int y, int w, int h, const std::string& text, const char* font, const char* colour,
           const char* align)
{
    out.open("CLabel", {{"Size", rect(x, y, w, h)}, {"Text", text}, {"Align", align}, {"Enabled", "false"}}, false);
    fontChild(out, font, colour);
    out.close();
}
