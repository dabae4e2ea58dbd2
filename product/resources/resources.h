#pragma once

#include <cstddef>
#include <cstdint>

// Files the plug-in carries inside its own module, so a copied module is complete.
struct CompiledResource
{
    const char* name;
    const uint8_t* data;
    size_t size;
};

// The resource with exactly this name, or null.
const CompiledResource* findCompiledResource(const char* name);
