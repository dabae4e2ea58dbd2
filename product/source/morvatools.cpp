// Maintenance tools of the instrument: nothing in the plug-in calls them. Each writes only
// where its caller says.

#include "morva.h"

#include "ezxml.h"
#include "filecontents.h"

#include <cstdio>
#include <string>

namespace
{
constexpr int kModulationSlots = 16;
// An amount of 64 counts as no modulation: cleanupProgram takes a fixed routing with it as free
// and a slot with it as having nothing to move, and writes it into the slots it empties.
constexpr int64_t kFreeAmount = 64;
// A matrix slot's rows from its Source row.
constexpr int64_t kToDestination = kRowModulation1Destination - kRowModulation1Source;
constexpr int64_t kToAmount = kRowModulation1Amount - kRowModulation1Source;
} // namespace

// The row is relative to the part, not a plain index. A channel or controller outside the map
// gives -1, the same value handleEvent takes as "no row".
int64_t Morva::getControllerRow(int32_t channel, int32_t controller) const
{
    if (channel < 0 || channel >= kNumParts || controller < 0 || controller >= 128)
        return -1;
    return ccMap[channel][controller];
}

// Stops at the first row without a name, yet returns the count passed in, not the number of types
// added; 0 means the arguments were refused. It also rewrites the part's controller map, which
// handleEvent reads for incoming MIDI.
int64_t Morva::createParameters(const StaticParameterType* table, int64_t count, int32_t part,
                                ParameterTypeSet* set, int64_t firstIndex)
{
    if (!table || !set || part < 0 || part >= kNumParts)
        return 0;
    for (int64_t i = 0; i < count && table[i].name; ++i)
    {
        const StaticParameterType& row = table[i];
        ParameterType* type = set->addParameterType(part, firstIndex + i, row.name, "", 0, row.defaultValue,
                                                    row.minValue, row.maxValue);
        if (!type)
            continue;
        // The row's own step count, as the product's type set has it.
        type->setStepCount(row.stepCount);
        type->setRandomizeChance(row.randomizeChance);
        type->setControllerNumber(row.controllerNumber);
        // The map holds the table position, so the table has to begin at the part's first row.
        // Controller 0 is entered as -1, and if two rows name the same controller the later one
        // wins.
        if (row.controllerNumber >= 0 && row.controllerNumber < 128)
            ccMap[part][row.controllerNumber] = row.controllerNumber == 0 ? -1 : i;
    }
    return count;
}

bool Morva::printMIDIControllerNumbers(const std::string& path)
{
    std::string text = "Morva MIDI Controller Numbers\n-----------------------------\n\n\n"
                       "CC#\tParameter\t\t\tRange\t\tRemarks\n";
    char line[128];
    for (int controller = 0; controller < 128; ++controller)
    {
        std::snprintf(line, sizeof line, "%i\t", controller);
        text += line;
        const int64_t row = ccMap[0][controller];
        if (row > 0)
        {
            const std::string name = kProgramPartParameter[row].name;
            // A name of 5 characters gets three tabs, moving the column to 8, 12 and 16; one of 16
            // or more gets none.
            text += name;
            // Padded with tabs to the fourth tab stop of four columns each.
            for (size_t column = name.size(); column < 16; column += 4 - column % 4)
                text += '\t';
        }
        text += '\n';
    }
    return writeFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool Morva::writeParametersToXML(const std::string& folder)
{
    // An empty folder would turn the path into "/morva.xml", at the root of the file system.
    if (folder.empty())
        return false;
    // An existing document is extended, and a new one is begun only if none can be opened. The
    // result goes to the caller's folder.
    ezxml_t root = openXML("morva.xml");
    if (!root)
        root = ezxml_new_d("Device");
    if (!root)
        return false;
    ezxml_set_attr_d(root, "Name", "Morva");
    writeXML(root, "");
    const std::string xml = ezxml_toxml(root);
    ezxml_free(root);
    return writeFileAtomically(folder + "/morva.xml", reinterpret_cast<const uint8_t*>(xml.data()),
                               xml.size());
}

// Moves modulations from the matrix slots to the fixed routings with the same destination, which
// frees the slots. The program is selected first because the values are read and written through
// the current one, and it stays selected afterwards.
void Morva::cleanupProgram(int32_t number)
{
    if (!getProgramWithNumber(number))
        return;
    setProgram(number);
    for (int32_t part = 0; part < kNumParts; ++part)
    {
        auto real = [&](int64_t row) { return getValueReal(part, row); };
        bool marked[4] = {};
        for (int j = 0; j < kModulationSlots; ++j)
        {
            // Marks the first four slots whose amount is itself a destination of some slot. Moving
            // such a slot would leave that modulation pointing at an emptied amount. The index
            // relies on the four destinations being consecutive.
            const long destination =
                std::lround(real(kRowModulation1Source + kModulationRows * j + kToDestination));
            if (destination >= kDstM1Amount && destination <= kDstM4Amount)
                marked[destination - kDstM1Amount] = true;
        }
        for (const FixedModulation& routing : kFixedModulations)
        {
            // A routing is taken only if it has a source and an amount other than 64; then it is
            // left alone.
            if (std::lround(real(routing.sourceRow)) != 0 &&
                std::lround(real(routing.amountRow)) != kFreeAmount)
                continue;
            for (int j = 0; j < kModulationSlots; ++j)
            {
                if (j <= 3 && marked[j])
                    continue;
                const int64_t source = kRowModulation1Source + kModulationRows * j;
                if (std::lround(real(source + kToDestination)) != routing.destination ||
                    real(source) <= 0.0f || std::lround(real(source + kToAmount)) == kFreeAmount)
                    continue;
                // The slot's source and amount are copied before the slot is cleared, since real()
                // reads live values. A slot with source 3 and amount 90 hands both over and ends
                // as 0, 64 and destination 0. The break allows one slot per routing.
                setValueRealFromGUI(part, routing.sourceRow, real(source));
                setValueRealFromGUI(part, routing.amountRow, real(source + kToAmount));
                setValueRealFromGUI(part, source, 0.0f);
                setValueRealFromGUI(part, source + kToAmount, float(kFreeAmount));
                setValueRealFromGUI(part, source + kToDestination, 0.0f);
                break;
            }
        }
    }
}

bool Morva::WriteProgAndCategory(const std::string& folder)
{
    if (folder.empty())
        return false;
    // The first list is rewritten on every run, the second one grows. Binary mode keeps the
    // written line ends the same on every platform.
    std::FILE* names = std::fopen((folder + "/names.txt").c_str(), "wb");
    std::FILE* all = std::fopen((folder + "/allnames.txt").c_str(), "ab");
    if (!names || !all)
    {
        if (names)
            std::fclose(names);
        if (all)
            std::fclose(all);
        return false;
    }
    char category[8];
    for (VstInt32 n = 0; n < numPrograms; ++n)
    {
        setParameter(VstInt32(kMultiOffset + kMultiPartSelect), 0.0f);
        setProgram(n);
        ParameterHandler* program = getCurrentProgram();
        const std::string name = program ? program->getName() : "";
        // The first program of this name ends the list, even if others follow. The last program
        // visited stays selected.
        if (name == "Init Program")
            break;
        getProgramCategoryName(n, category);
        std::fprintf(names, "%s\t%s\r\n", name.c_str(), category);
        std::fprintf(all, "%s\t%s*\r\n", name.c_str(), category);
    }
    std::fclose(names);
    std::fclose(all);
    return true;
}
