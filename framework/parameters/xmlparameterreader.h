#pragma once

#include "parametertypeset.h"

#include <string>

struct ezxml;

// A type set that can also be filled from a parameter-definition document. Reading the
// document arrives with the XML layer; until then no document is ever found, so the set
// keeps only what the product's tables give.
class XMLParameterReader : public ParameterTypeSet
{
public:
    virtual void readXML(ezxml* /*document*/, const std::string& /*path*/) {}
};
