#pragma once

#include "asyncblockprocessor.h"

// One voice of the test synthesizer: a re-blocker around the generator set as its input.
class Voice : public AsyncBlockProcessor
{
};
