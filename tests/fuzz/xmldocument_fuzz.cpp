// XML documents from outside: a parameter-definition document in the plug-in's folder, a
// layout read through the typed helpers. Whatever the text, parsing it, reading it as
// parameter definitions and writing those back, and reading every element's values
// through the helpers stay inside it and keep the limits the reader promises; what the
// reader writes parses again, and the typed setters read back.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: the instrument's part rows
// as a definition document, a small one with lists and repeated parts, and a layout.

#include "displayconverterlist.h"
#include "ezxml.h"
#include "xmlhelpers.h"
#include "xmlparameterreader.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Far more elements than any document of ours has.
constexpr int kMaxElements = 2048;
constexpr const char* kNames[] = {"Name", "Index", "Min", "Max", "Value", "Size", "Rect", "Origin",
                                  "Color", "Point", "Font", "List", "Values"};

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

using Tree = std::unique_ptr<ezxml, void (*)(ezxml_t)>;

void readValues(ezxml_t element)
{
    for (const char* name : kNames)
    {
        uint8_t byte = 0;
        float single = 0;
        double number = 0;
        CCoord coordinate = 0;
        int64_t whole = 0;
        std::string text;
        bool flag = false;
        std::vector<uint8_t> bytes;
        std::vector<int64_t> wholes;
        std::vector<float> singles;
        std::vector<double> numbers;
        std::vector<CCoord> coordinates;
        CColor colour;
        CRect rect;
        CAbsRect absolute;
        CPoint point;
        XMLGetByteProp(element, name, byte);
        XMLGetFloatProp(element, name, single);
        XMLGetDoubleProp(element, name, number);
        XMLGetCoordProp(element, name, coordinate);
        XMLGetLongProp(element, name, whole);
        XMLGetStringProp(element, name, text);
        XMLGetBoolProp(element, name, flag);
        XMLGetByteVectorProp(element, name, bytes);
        XMLGetLongVectorProp(element, name, wholes);
        XMLGetFloatVectorProp(element, name, singles);
        XMLGetDoubleVectorProp(element, name, numbers);
        XMLGetCoordVectorProp(element, name, coordinates);
        XMLGetColorProp(element, name, colour);
        if (XMLGetRectProp(element, name, rect))
            check(!(rect.left > rect.right) && !(rect.top > rect.bottom));
        XMLGetAbsRectProp(element, name, absolute);
        XMLGetPointProp(element, name, point);

        // What the setters store reads back.
        Tree scratch(ezxml_new_d("Scratch"), XMLFree);
        // Numbers are read as expressions, which keep six significant digits.
        if (whole > -100000 && whole < 100000)
        {
            XMLSetLongProp(scratch.get(), "Long", whole);
            int64_t longAgain = whole + 1;
            check(XMLGetLongProp(scratch.get(), "Long", longAgain) && longAgain == whole);
        }
        // An empty list is an empty text, which is not written.
        if (!bytes.empty())
        {
            XMLSetByteVectorProp(scratch.get(), "Bytes", bytes);
            std::vector<uint8_t> bytesAgain;
            check(XMLGetByteVectorProp(scratch.get(), "Bytes", bytesAgain) && bytesAgain == bytes);
        }
        if (!wholes.empty())
        {
            XMLSetLongVectorProp(scratch.get(), "Longs", wholes);
            std::vector<int64_t> wholesAgain;
            check(XMLGetLongVectorProp(scratch.get(), "Longs", wholesAgain) && wholesAgain == wholes);
        }
        if (!text.empty())
        {
            XMLSetStringProp(scratch.get(), "Text", text);
            std::string textAgain;
            check(XMLGetStringProp(scratch.get(), "Text", textAgain));
        }
    }
    FontDescription font;
    CColor colour;
    XMLGetFont(element, font, colour);
}

void walk(ezxml_t element, int& visits)
{
    for (ezxml_t child = XMLGetFirstChild(element); child && visits < kMaxElements; child = XMLGetNextChild(child))
    {
        ++visits;
        check(XMLGetParent(child) == element);
        readValues(child);
        walk(child, visits);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tree document(ezxml_parse_str(reinterpret_cast<const char*>(data), size), XMLFree);
    if (!document)
        return 0;

    XMLParameterReader reader;
    reader.readXML(document.get(), "");
    check(reader.getTypes().size() <= static_cast<size_t>(XMLParameterReader::kMaxParameterIndex));
    for (const auto& [index, type] : reader.getTypes())
        check(index >= 0 && index < XMLParameterReader::kMaxParameterIndex);
    Tree written(ezxml_new_d("Device"), XMLFree);
    check(reader.writeXML(written.get(), ""));
    const std::string text = ezxml_toxml(written.get());
    Tree again(ezxml_parse_str(text.data(), text.size()), XMLFree);
    check(again != nullptr);
    XMLParameterReader second;
    second.readXML(again.get(), "");

    readValues(document.get());
    int visits = 0;
    walk(document.get(), visits);
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include "morvaparametertables.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    // The instrument's own part rows, written as a definition document.
    XMLParameterReader rows;
    rows.addParameterTypes(kProgramPartParameter, kNumPartParameters);
    Tree definitions(ezxml_new_d("Device"), XMLFree);
    if (!rows.writeXML(definitions.get(), ""))
        return 1;
    const std::string text = ezxml_toxml(definitions.get());
    FILE* file = std::fopen((folder + "/definitions").c_str(), "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0)
        return 1;
    const char* seeds[][2] = {
        {"lists",
         "<Device Name=\"Small\"><Lists><List Name=\"Waves\"><Entry Name=\"Saw\"/><Entry Name=\"Square\" "
         "Index=\"4\" Value=\"2*2\"/></List></Lists><Parameters><Part Name=\"A\" IndexOffset=\"0\">"
         "<Section Name=\"Osc\" IndexOffset=\"w=10; w\"><Parameter Name=\"Wave\" Index=\"1\" Min=\"0\" "
         "Max=\"4\" Step=\"5\" Default=\"1\" List=\"Waves\"/><Parameter Name=\"Level\" Index=\"2\" "
         "Min=\"-1\" Max=\"(1+1)/2\" Label=\"dB\"/></Section></Part><Part Name=\"B\" IndexOffset=\"100\" "
         "Uses=\"A\"/></Parameters></Device>"},
        {"layout",
         "<Layout><View Name=\"Main\" Rect=\"0,0,400,300\" Color=\"255 128 0 255\"><Font Name=\"Bold\" "
         "Size=\"12\"><Color>10:20:30</Color></Font><Origin>5 6</Origin><Point>1,2</Point>"
         "<Knob Index=\"0x10\" Values=\"1 2 3\" Min=\"-1e3\" Max=\".5\" Value=\"yes\"/></View></Layout>"},
    };
    for (const auto& [name, seed] : seeds)
    {
        file = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!file || std::fputs(seed, file) < 0 || std::fclose(file) != 0)
            return 1;
    }
    return 0;
}
#endif
