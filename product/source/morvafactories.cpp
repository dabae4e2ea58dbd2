#include "bank.h"
#include "parameterhandler.h"
#include "plugin.h"
#include "programfactory.h"

// The instrument's programs, global and preference blocks are empty until its parameter
// tables exist; the blocks already sit at their places in the index space.
namespace
{
constexpr uint64_t kGlobalOffset = 2010;
constexpr uint64_t kPreferenceOffset = 2013;
} // namespace

ParameterHandler* createProgram()
{
    return new ParameterHandler();
}

ParameterHandler* createGlobal()
{
    return new ParameterHandler(nullptr, 0, kGlobalOffset, "", "");
}

// The instrument's programs carry all four parts, so its bank has one part slot.
Bank* createBank(int32_t numPrograms, int32_t)
{
    return new Bank(numPrograms, 1);
}

ParameterHandler* createPreferences()
{
    return new ParameterHandler(nullptr, 0, kPreferenceOffset, "", "");
}

// The editor arrives with the editor toolkit; until then the instrument has none.
AEffEditor* createEditor(PlugIn*)
{
    return nullptr;
}
