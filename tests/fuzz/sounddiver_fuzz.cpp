// Any bytes handed in as a SoundDiver library either read whole or not at all; every item
// read encodes to bytes that read again to the same item and encode the same.
//
// Built with MORVA_WRITE_SEEDS it instead writes a small library in each byte order.

#include "cfile.h"
#include "sounddiverfile.h"

#include <string>
#include <vector>

namespace
{
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::vector<uint8_t> encode(SoundDiverItemChunk& item)
{
    std::vector<uint8_t> out(item.getDataSize() + 8);
    check(item.write(out.data(), out.size()) == static_cast<int64_t>(out.size()));
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SoundDiverFile library;
    const int64_t used = library.read(data, size);
    check(used >= 0 && static_cast<uint64_t>(used) <= size);
    if (used == 0)
        check(library.items.empty());
    for (const auto& item : library.items)
    {
        const std::vector<uint8_t> first = encode(*item);
        SoundDiverItemChunk again;
        again.setIsLittleEndian(item->getIsLittleEndian());
        check(again.read(first.data(), first.size()) == static_cast<int64_t>(first.size()));
        check(again.text1 == item->text1 && again.text2 == item->text2 && again.text5 == item->text5 &&
              again.text6 == item->text6 && again.prefix == item->prefix && again.data == item->data &&
              again.numbers == item->numbers);
        check(encode(again) == first);
    }
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    for (bool little : {false, true})
    {
        SoundDiverFile library;
        library.form.setIsLittleEndian(little);
        library.libraryHeader.setLength(SoundDiverLHDRChunk::kShortLength);
        library.libraryHeader.setIsLittleEndian(little);
        library.rawChunk.setIsLittleEndian(little);
        for (int i = 0; i < 3; ++i)
        {
            auto item = std::make_unique<SoundDiverItemChunk>();
            item->setID("ITEM");
            item->setIsLittleEndian(little);
            item->itemBytes[1] = i == 1 ? SoundDiverItemChunk::kPrefixMark : 0;
            item->text1 = "Sound " + std::to_string(i);
            item->text2 = "Bank";
            item->prefix = i == 1 ? "prefix" : "";
            const uint8_t dump[] = {0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7};
            item->data = ByteVector(dump, sizeof dump);
            item->numbers = {uint32_t(i), 0x01020304};
            item->text5 = i == 2 ? "five" : "";
            item->text6 = "comment";
            library.items.push_back(std::move(item));
        }
        CFile file(std::string(argv[1]) + (little ? "/little" : "/big"), kFileFindOrCreateFile);
        if (!library.write(&file))
            return 1;
    }
    return 0;
}
#endif
