#pragma once

#include "codecbase.h"

#include <memory>
#include <mutex>
#include <vector>

class PresetNode;

// Preset files: admitted to the library by decoding them completely.
class PresetCodec : public CodecBase
{
public:
    PresetCodec() = default;
    ~PresetCodec() override;

    bool isPresetCodec() const override { return true; }
    bool isBankCodec() const override { return false; }

    // Decodes into a scratch program that this call has to itself (never one in use by
    // another thread) and copies its information into the leaf.
    CNode* scan(const FileRef* reference, const std::string& name, Buffer& buffer, uint64_t& size) override;

    virtual PresetNode* createPresetNode(const FileRef* reference);
    // A new file image of the program, or null; `size` is its length.
    virtual Buffer code(ParameterHandler* handler, uint64_t& size) = 0;

protected:
    // How the scan decodes into its scratch program; the same as opening the file unless a
    // codec lists files it will not open.
    virtual int64_t decodeForScan(CNode* node, ParameterHandler* scratch, const FileRef* reference,
                                  const std::string& name, Buffer& buffer, uint64_t& size);

private:
    // Scratch programs are lent out one per call and kept for the next: making one costs
    // several times a decode. One that a short file left partly old is reset from a fresh
    // program before it is lent again, so no file inherits what another left.
    struct Scratch
    {
        std::unique_ptr<ParameterHandler> program;
        bool needsReset = false;
    };
    std::unique_ptr<ParameterHandler> borrowScratch();
    void returnScratch(std::unique_ptr<ParameterHandler> scratch, int64_t decoded);

    std::mutex scratchMutex;
    std::unique_ptr<ParameterHandler> pristine;
    int64_t fullBlockSize = 0;
    std::vector<Scratch> spareScratch;
};
