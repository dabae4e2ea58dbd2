#include "pluginfactory.h"

#include <cstring>
#include <mutex>

namespace Steinberg
{

namespace
{

std::mutex factoryMutex;
CPluginFactory* gPluginFactory = nullptr;

// The factory's texts are ASCII, so widening byte by byte is their UTF-16 form.
template <size_t N, size_t M> void widen(char16 (&destination)[N], const char8 (&source)[M])
{
    size_t i = 0;
    for (; i + 1 < N && i < M && source[i]; ++i)
        destination[i] = static_cast<char16>(static_cast<unsigned char>(source[i]));
    destination[i] = 0;
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context)
{
    if (!create)
        return false;
    classes.push_back({info, create, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const Entry& entry : classes)
        if (FUID::fromTUID(entry.info.cid) == cid)
            return true;
    return false;
}

const CPluginFactory::Entry* CPluginFactory::entryAt(int32 index) const
{
    if (index < 0 || index >= static_cast<int32>(classes.size()))
        return nullptr;
    return &classes[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    std::memcpy(info, &factoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const Entry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    *info = PClassInfo();
    std::memcpy(info->cid, entry->info.cid, sizeof(TUID));
    info->cardinality = entry->info.cardinality;
    std::memcpy(info->category, entry->info.category, sizeof(info->category));
    std::memcpy(info->name, entry->info.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const Entry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    std::memcpy(info, &entry->info, sizeof(PClassInfo2));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const Entry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    *info = PClassInfoW();
    std::memcpy(info->cid, entry->info.cid, sizeof(TUID));
    info->cardinality = entry->info.cardinality;
    std::memcpy(info->category, entry->info.category, sizeof(info->category));
    widen(info->name, entry->info.name);
    info->classFlags = entry->info.classFlags;
    std::memcpy(info->subCategories, entry->info.subCategories, sizeof(info->subCategories));
    widen(info->vendor, entry->info.vendor);
    widen(info->version, entry->info.version);
    widen(info->sdkVersion, entry->info.sdkVersion);
    return kResultOk;
}

// The new object is asked for the face the host wants; the reference the create function
// gave is dropped either way, so a refused face leaves nothing behind.
tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    for (const Entry& entry : classes)
    {
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0)
            continue;
        FUnknown* instance = nullptr;
        try
        {
            instance = entry.create(entry.context);
        }
        catch (...)
        {
            instance = nullptr;
        }
        if (!instance)
            return kOutOfMemory;
        TUID wanted;
        std::memcpy(wanted, iid, sizeof(TUID));
        const tresult result = instance->queryInterface(wanted, obj);
        instance->release();
        if (result != kResultOk)
            *obj = nullptr;
        return result == kResultOk ? kResultOk : kNoInterface;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown*)
{
    return kNotImplemented;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return ++referenceCount;
}

uint32 PLUGIN_API CPluginFactory::release()
{
    const uint32 count = --referenceCount;
    if (count == 0)
        delete this;
    return count;
}

} // namespace Steinberg

// One factory per process: later calls hand out the same one with a new reference.
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using namespace Steinberg;
    std::lock_guard<std::mutex> lock(factoryMutex);
    if (gPluginFactory)
    {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    try
    {
        gPluginFactory = createPluginFactory();
    }
    catch (...)
    {
        gPluginFactory = nullptr;
    }
    return gPluginFactory;
}
