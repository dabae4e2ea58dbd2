#pragma once

#include "codecbase.h"

class PresetNode;

// Preset files: admitted to the library by decoding them completely.
class PresetCodec : public CodecBase
{
public:
    bool isPresetCodec() const override { return true; }
    bool isBankCodec() const override { return false; }

    // Decodes into a program made for this call alone (never one shared between the scan
    // thread and the main thread) and copies its information into the leaf.
    CNode* scan(const FileRef* reference, const std::string& name, Buffer& buffer, uint64_t& size) override;

    virtual PresetNode* createPresetNode(const FileRef* reference);
    // A new file image of the program, or null; `size` is its length.
    virtual Buffer code(ParameterHandler* handler, uint64_t& size) = 0;

protected:
    // How the scan decodes into its scratch program; the same as opening the file unless a
    // codec lists files it will not open.
    virtual int64_t decodeForScan(CNode* node, ParameterHandler* scratch, const FileRef* reference,
                                  const std::string& name, Buffer& buffer, uint64_t& size);
};
