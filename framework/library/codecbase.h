#pragma once

#include "refcountobject.h"

#include <string>

// One kind of preset or bank file. Recognising, decoding and encoding files arrive with
// the preset library; until then a codec only says what kind it is.
class CodecBase : public RefCountObject
{
public:
    explicit CodecBase(std::string name) : name(std::move(name)) {}
    virtual std::string getName() const { return name; }
    virtual bool isPresetCodec() const = 0;
    virtual bool isBankCodec() const = 0;

private:
    std::string name;
};

class PresetCodec : public CodecBase
{
public:
    using CodecBase::CodecBase;
    bool isPresetCodec() const override { return true; }
    bool isBankCodec() const override { return false; }
};

class BankCodec : public CodecBase
{
public:
    using CodecBase::CodecBase;
    bool isPresetCodec() const override { return false; }
    bool isBankCodec() const override { return true; }
};
