/*
 * Embeds the default bank, its snapshots and the editor's bitmaps in read-only data and finds them
 * by name. Assembler directives put each file between a start and an end label, and a lookup table
 * pairs its name with its address and size. The bitmap list is included three times, with
 * MORVA_RESOURCE redefined to emit bytes, declarations and table rows in turn.
 */
#include "resources.h"

#include <cstring>

// The generated files are pulled in by the assembler, byte for byte, at build time.
#define MORVA_INCBIN(symbol, path)                                                                                  \
    asm(".pushsection .rodata\n"                                                                                  \
        ".balign 16\n"                                                                                              \
        ".hidden " #symbol "\n"                                                                                     \
        #symbol ":\n"                                                                                               \
        ".incbin \"" path "\"\n"                                                                                    \
        ".hidden " #symbol "_end\n"                                                                                 \
        #symbol "_end:\n"                                                                                           \
        ".popsection\n")

MORVA_INCBIN(morva_default_fxb, MORVA_DEFAULT_FXB);
MORVA_INCBIN(morva_bank_snapshots, MORVA_BANK_SNAPSHOTS);

// C linkage keeps these names unmangled, so they match the assembler labels. The end label sits
// just past the last byte; no terminator is added.
extern "C" const uint8_t morva_default_fxb[];
extern "C" const uint8_t morva_default_fxb_end[];
extern "C" const uint8_t morva_bank_snapshots[];
extern "C" const uint8_t morva_bank_snapshots_end[];

// The editor's bitmaps, as the art tool lists them.
#define MORVA_RESOURCE(symbol, file) MORVA_INCBIN(symbol, MORVA_EDITOR_ART_DIR "/" file);
#include "editorart.inc"
#undef MORVA_RESOURCE

#define MORVA_RESOURCE(symbol, file)                                                                              \
    extern "C" const uint8_t symbol[];                                                                              \
    extern "C" const uint8_t symbol##_end[];
#include "editorart.inc"
#undef MORVA_RESOURCE

// The result points into a static table, so it stays valid between calls and is not the caller's
// to free.
const CompiledResource* findCompiledResource(const char* name)
{
    if (!name)
        return nullptr;
    static const CompiledResource resources[] = {
        {"default.fxb", morva_default_fxb, static_cast<size_t>(morva_default_fxb_end - morva_default_fxb)},
        {"default.snapshots", morva_bank_snapshots,
         static_cast<size_t>(morva_bank_snapshots_end - morva_bank_snapshots)},
#define MORVA_RESOURCE(symbol, file) {file, symbol, static_cast<size_t>(symbol##_end - symbol)},
#include "editorart.inc"
#undef MORVA_RESOURCE
    };
    for (const CompiledResource& resource : resources)
    {
        // The match is exact and case-sensitive. The first row wins, so a bitmap listed as
        // default.fxb would never be reached.
        if (std::strcmp(name, resource.name) == 0)
            return &resource;
    }
    return nullptr;
}
