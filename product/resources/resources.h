#pragma once

// The instrument's compiled-in files: findCompiledResource of the framework's bundle
// resources is defined here.
#include "bundleresources.h"
