#include "bundleresources.h"

#include <cstring>

std::unique_ptr<uint8_t[]> getResource(const char* name, const char*, size_t& size)
{
    size = 0;
    const CompiledResource* resource = findCompiledResource(name);
    if (!resource || !resource->data || resource->size == 0)
        return nullptr;
    auto copy = std::make_unique<uint8_t[]>(resource->size);
    std::memcpy(copy.get(), resource->data, resource->size);
    size = resource->size;
    return copy;
}

bool findBundleResource(const char* name, const uint8_t*& data, size_t& size)
{
    const CompiledResource* resource = findCompiledResource(name);
    if (!resource || !resource->data || resource->size == 0)
        return false;
    data = resource->data;
    size = resource->size;
    return true;
}
