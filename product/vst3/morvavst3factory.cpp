// The module's VST 3 factory record and its one class.

#include "moduleentry.h"
#include "pluginfactory.h"
#include "pluginidentity.h"
#include "vst2adapter.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <string>

using namespace Steinberg;

namespace
{
// Hosts store the class identifier in their projects: it never changes.
const FUID kMorvaClassId(0xFD811014, 0xC3D24EE1, 0x8E664F04, 0x1D4B2644);
} // namespace

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}

CPluginFactory* Steinberg::createPluginFactory()
{
    PFactoryInfo info(kPlugInVendor, "https://corvane.example/morva", "support@corvane.example",
                      PFactoryInfo::kUnicode);
    auto* factory = new CPluginFactory(info);
    TUID cid;
    kMorvaClassId.toTUID(cid);
    // VST 3 hosts show four version numbers.
    const std::string version = std::string(kPlugInVersionText) + ".0";
    const PClassInfo2 morva(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, kPlugInName, 0, "Instrument",
                            "", version.c_str(), "VST 3.5.1");
    factory->registerClass(morva, &VST2Adapter::createInstance);
    return factory;
}
