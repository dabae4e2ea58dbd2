#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A file the plug-in carries inside its own module, so a copied module is complete.
struct CompiledResource
{
    const char* name;
    const uint8_t* data;
    size_t size;
};

// The product's table of such files: the resource with exactly this name, or null.
const CompiledResource* findCompiledResource(const char* name);

// The same lookup in the form the toolkit's bitmaps take (CResourceLookup): false when the
// product carries no resource of that name.
bool findBundleResource(const char* name, const uint8_t*& data, size_t& size);

// A copy of the named resource (the type is not used), or null with size 0.
std::unique_ptr<uint8_t[]> getResource(const char* name, const char* type, size_t& size);
