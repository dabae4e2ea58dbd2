// Program categories: four characters in the first part's category rows, listed, sorted
// and chosen from the editor.

#include "morva.h"

#include "internalparameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Reads and writes a program's category as character codes held in its parameter rows, and keeps
// two things derived from it: the sorted list of categories in use and the program's sort index.
// Neither is refreshed when setProgramCategoryName stores a name, so updateCategories and
// setCategorySortIndex have to run after it. A list index is a position in the sorted list and
// must be looked up again once the list is rebuilt.
constexpr char kSpace = 32;

char categoryCharacter(float real)
{
    // Codes outside 33 to 127 and non-finite values become a space: 65.4 gives 'A', 200 gives a
    // space.
    const long code = std::isfinite(real) ? std::lround(real) : kSpace;
    return code > kSpace && code < 128 ? char(code) : kSpace;
}
} // namespace

// The buffer must hold kCategoryLength + 1 characters; for a missing program it becomes an empty
// string.
bool Morva::getProgramCategoryName(int32_t number, char* text)
{
    if (!text)
        return false;
    ParameterHandler* program = getProgramWithNumber(number);
    if (!program)
    {
        text[0] = 0;
        return false;
    }
    for (int i = 0; i < kCategoryLength; ++i)
        text[i] = categoryCharacter(program->getValueReal(kRowCategory + i));
    text[kCategoryLength] = 0;
    return true;
}

bool Morva::setProgramCategoryName(int32_t number, const char* text)
{
    ParameterHandler* program = getProgramWithNumber(number);
    if (!program || !text)
        return false;
    bool ended = false;
    for (int i = 0; i < kCategoryLength; ++i)
    {
        // The flag stays set after the terminator, so nothing beyond it is read and the rest fills
        // with spaces: "Ab" is stored as 65, 98, 32, 32.
        ended = ended || text[i] == 0;
        const auto code = ended ? uint8_t(kSpace) : uint8_t(text[i]);
        program->setValueReal(kRowCategory + i, code > kSpace && code < 128 ? float(code) : float(kSpace));
    }
    return true;
}

void Morva::updateCategories()
{
    std::vector<std::string> found;
    char category[kCategoryLength + 1];
    for (VstInt32 n = 0; n < numPrograms; ++n)
        if (getProgramCategoryName(n, category))
            found.emplace_back(category);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    categories = std::move(found);
    // The highest value is the last position, so five distinct names give a range of 0 to 4.
    if (internalHandler)
        internalHandler->setMaxValue(kInternalCategoryList,
                                     categories.empty() ? 0.0f : float(categories.size() - 1));
    valueListChanged(kInternalCategoryList);
}

uint64_t Morva::getCategorySortIndexForText(const char* category)
{
    char padded[kCategoryLength] = {kSpace, kSpace, kSpace, kSpace};
    for (int i = 0; i < kCategoryLength && category[i]; ++i)
        padded[i] = category[i];
    // This match respects case, and the padding lets a text shorter than four characters match
    // too.
    for (uint64_t i = 0; kMainCategory[i]; ++i)
        if (std::memcmp(kMainCategory[i], padded, kCategoryLength) == 0)
            return i;
    // Any other category sorts by its characters in lower case, the first the highest.
    uint64_t index = 0;
    bool ended = false;
    for (int i = 0; i < kCategoryLength; ++i)
    {
        ended = ended || category[i] == 0;
        const auto c = ended ? 0u : uint32_t(uint8_t(std::tolower(uint8_t(category[i]))));
        // "Zz9!", if not in the main list, becomes 0x7a7a3921.
        index = (index << 8) | c;
    }
    return index;
}

void Morva::setCategorySortIndex(int32_t number, const char* text)
{
    ParameterHandler* program = getProgramWithNumber(number);
    if (!program)
        return;
    char own[kCategoryLength + 1];
    if (!text)
    {
        getProgramCategoryName(number, own);
        text = own;
    }
    program->setCategorySortIndex(getCategorySortIndexForText(text));
}

void Morva::setCategoryListIndexForCategoryName()
{
    char category[kCategoryLength + 1];
    if (!getProgramCategoryName(curProgram, category))
        return;
    for (size_t i = 0; i < categories.size(); ++i)
        if (categories[i].size() == kCategoryLength &&
            std::memcmp(categories[i].data(), category, kCategoryLength) == 0)
        {
            setParameter(VstInt32(kInternalCategoryList),
                         convertRealToNormalValue(kInternalCategoryList, float(i)));
            return;
        }
}

void Morva::setValueRealFromGUI(int32_t part, int64_t tag, float real)
{
    if (convertPartIndexToPlainIndex(part, tag) == kInternalCategoryList && std::isfinite(real) &&
        real >= 0.0f && real < float(categories.size()))
    {
        // The name is stored first because the sort index below, given no text, is computed from
        // the stored name. The list position is truncated, so 2.7 picks entry 2.
        setProgramCategoryName(curProgram, categories[size_t(real)].c_str());
        setParameter(VstInt32(kRowCategory), getParameter(VstInt32(kRowCategory)));
        setCategorySortIndex(curProgram, nullptr);
    }
    setFromGUITellingKind(part, tag, [&] { PlugIn::setValueRealFromGUI(part, tag, real); });
}
