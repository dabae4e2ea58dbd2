/*
 * Supplies the factory, editor and resource lookup that the framework expects from a product, all
 * steered by the global testProduct. A test sets its switches before making an instance, and the
 * functions here read them at each call and count what was asked for. The parameter type sets are
 * built on first use and shared by the handlers made afterwards.
 */
#include "testproduct.h"

#include "bundleresources.h"
#include "programfactory.h"
#include "xmlhelpers.h"

#include <new>
#include <string>

// Shared by the tests in the process. PrivateHomeTest puts it back to its defaults before each of
// its tests.
TestProduct testProduct;

namespace
{
// Rows of 0..127 in 128 steps, with a switch and a bipolar row among them.
ParameterTypeSet& programTypes()
{
    // Built once and never freed, so the types outlive the handlers that point to them.
    static ParameterTypeSet* set = []
    {
        auto* types = new ParameterTypeSet();
        for (int k = 0; k < kTestProgramParameters; ++k)
        {
            ParameterType* type =
                types->addParameterType(0, k, "Row " + std::to_string(k), "", 0, 0.0f, 0.0f, 127.0f);
            type->setStepCount(128.0f);
        }
        types->getParameterType(2)->setMaxValue(1.0f);
        types->getParameterType(2)->setStepCount(2.0f);
        // An overlong name, to exercise code that copies names into fixed buffers.
        types->getParameterType(5)->setName(std::string(80, 'n'));
        return types;
    }();
    return *set;
}

ParameterTypeSet& globalTypes()
{
    static ParameterTypeSet* set = []
    {
        auto* types = new ParameterTypeSet();
        types->addParameterType(0, 0, "Master Tune", "", 0, 64.0f, 0.0f, 127.0f)->setStepCount(128.0f);
        // A row with a blank name whose range starts at 1: 256 steps over 1 to 256 give one step
        // per whole number.
        types->addParameterType(0, 1, "", "", 0, 32.0f, 1.0f, 256.0f)->setStepCount(256.0f);
        types->addParameterType(0, 2, "Internal/Section", "", 0, 0.0f, 0.0f, 127.0f)->setStepCount(128.0f);
        return types;
    }();
    return *set;
}

ParameterTypeSet& preferenceTypes()
{
    static ParameterTypeSet* set = []
    {
        auto* types = new ParameterTypeSet();
        types->addParameterType(0, 0, "Control Mode", "", 0, 0.0f, 0.0f, 2.0f)->setStepCount(3.0f);
        return types;
    }();
    return *set;
}

struct TestFactory final : ProgramFactory
{
    ParameterHandler* createProgram() const override
    {
        if (!testProduct.fullPrograms)
            return new ParameterHandler();
        return new ParameterHandler(&programTypes(), 0, 0, "", "");
    }

    ParameterHandler* createGlobal() const override
    {
        return new ParameterHandler(testProduct.fullPrograms ? &globalTypes() : nullptr, 0, 2010, "", "");
    }

    Bank* createBank(int32_t numPrograms, int32_t numParts) const override
    {
        // Thrown before bankParts is written, so a failed creation leaves the former value there.
        if (testProduct.failBank)
            throw std::bad_alloc();
        testProduct.bankParts = numParts;
        // The number of parts asked for is just noted; the bank is made with 1 whatever it was.
        return new Bank(numPrograms, 1);
    }

    ParameterHandler* createPreferences() const override
    {
        ++testProduct.preferencesMade;
        return new ParameterHandler(testProduct.fullPrograms ? &preferenceTypes() : nullptr, 0, 2013, "", "");
    }
};
} // namespace

const ProgramFactory& getProgramFactory()
{
    static const TestFactory factory;
    return factory;
}

AEffEditor* createEditor(PlugIn* plugIn)
{
    if (!testProduct.withEditor)
        return nullptr;
    return new TestEditor(plugIn);
}

namespace
{
const uint8_t kTestResourceBytes[] = {'C', 'c', 'n', 'K'};
const CompiledResource kTestResources[] = {{"test.bin", kTestResourceBytes, sizeof kTestResourceBytes}};
} // namespace

// The test product compiles in no document.
XMLNameLookup kXMLNameLookup[] = {{nullptr, 0, nullptr, {false}, {}}};

const CompiledResource* findCompiledResource(const char* name)
{
    // The null test comes first because building a std::string from a null pointer is undefined.
    // An unknown name gives null.
    for (const CompiledResource& resource : kTestResources)
        if (name && std::string(name) == resource.name)
            return &resource;
    return nullptr;
}
