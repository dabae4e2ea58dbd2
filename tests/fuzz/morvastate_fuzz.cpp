// A VST 3 host hands back whatever its project holds as the component state: through the
// adapter, any bytes are refused or restored, and the instrument behind it stays whole and
// saves a state that restores again.
//
// The input: a form byte, then the stream. With bit 0 of the form byte clear the stream is
// taken as it is; set, the rest is a state dictionary and the stream's header is written
// for it, so the fuzzer works on the dictionary rather than on the header.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: the state the adapter
// saves, in both forms.

#include "morvainstance.h"
#include "statestream.h"
#include "vst2adapter.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Steinberg;

namespace
{
VST2Adapter& adapter()
{
    static VST2Adapter* made = []
    {
        morvaHome();
        static Vst::HostApplication application;
        auto* adapter = new VST2Adapter();
        check(adapter->getPlugInObject() != nullptr);
        check(adapter->initialize(&application) == kResultOk);
        return adapter;
    }();
    return *made;
}

AEffect* adapterEffect()
{
    return adapter().getPlugInObject()->getAeffect();
}

std::vector<uint8_t> saved()
{
    MemoryStream stream;
    check(adapter().getState(&stream) == kResultOk);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
    return std::vector<uint8_t>(bytes, bytes + stream.getSize());
}

std::vector<uint8_t> withHeader(const uint8_t* dictionary, size_t size)
{
    std::vector<uint8_t> bytes(StateStream::kHeaderSize);
    std::memcpy(bytes.data(), StateStream::kMagic, sizeof StateStream::kMagic);
    const uint32_t fields[2] = {StateStream::kVersion, static_cast<uint32_t>(size)};
    for (size_t k = 0; k < 8; ++k)
        bytes[4 + k] = static_cast<uint8_t>(fields[k / 4] >> (8 * (k % 4)));
    bytes.insert(bytes.end(), dictionary, dictionary + size);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VST2Adapter& face = adapter();
    if (size < 1)
        return 0;
    std::vector<uint8_t> bytes = data[0] & 1 ? withHeader(data + 1, size - 1)
                                             : std::vector<uint8_t>(data + 1, data + size);
    MemoryStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<TSize>(bytes.size()));
    const tresult answer = face.setState(&stream);
    check(answer == kResultOk || answer == kResultFalse);
    checkMorva(adapterEffect());
    if (answer == kResultOk)
    {
        // What was taken saves whole and is taken again.
        std::vector<uint8_t> again = saved();
        MemoryStream restore(again.data(), static_cast<TSize>(again.size()));
        check(face.setState(&restore) == kResultOk);
    }
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    std::vector<uint8_t> stream = saved();
    std::vector<uint8_t> raw{0};
    raw.insert(raw.end(), stream.begin(), stream.end());
    std::vector<uint8_t> dictionary{1};
    dictionary.insert(dictionary.end(), stream.begin() + StateStream::kHeaderSize, stream.end());
    const bool ok = saveFile(folder + "/stream", raw) && saveFile(folder + "/dictionary", dictionary);
    adapter().terminate();
    return ok ? 0 : 1;
}
#endif
