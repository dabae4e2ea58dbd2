#include "snapshotimage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little);

namespace
{
constexpr uint32_t kMagic = 0x4E53564Du; // "MVSN"
constexpr uint32_t kFormat = 1;

class Writer
{
public:
    std::vector<uint8_t> bytes;

    template <typename T> void put(T value)
    {
        const size_t at = bytes.size();
        bytes.resize(at + sizeof value);
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }
    void put(const std::string& text)
    {
        put(uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    void put(const void* data, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
    }
};

class Reader
{
public:
    Reader(const uint8_t* data, size_t size, size_t position = 0) : data(data), size(size), position(position)
    {
    }

    bool take(void* out, size_t count)
    {
        if (count > size - position)
            return false;
        if (count)
            std::memcpy(out, data + position, count);
        position += count;
        return true;
    }
    template <typename T> bool get(T& value) { return take(&value, sizeof value); }
    // The next count bytes where they are, or null where fewer are left.
    const uint8_t* skip(size_t count)
    {
        if (count > size - position)
            return nullptr;
        const uint8_t* at = data + position;
        position += count;
        return at;
    }
    bool get(std::string_view& text)
    {
        uint32_t length = 0;
        if (!get(length))
            return false;
        const uint8_t* at = skip(length);
        if (!at)
            return false;
        text = std::string_view(reinterpret_cast<const char*>(at), length);
        return true;
    }
    // A count of items of at least `least` bytes each that the rest of the bytes can hold.
    bool getCount(uint32_t& count, size_t least)
    {
        return get(count) && uint64_t(count) * least <= size - position;
    }
    bool atEnd() const { return position == size; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// Points into the bytes, copying nothing; checks every kind and count.
bool readOne(Reader& in, ParameterHandler::SnapshotView& s)
{
    uint32_t slots = 0;
    if (!in.getCount(slots, 1 + sizeof(float)))
        return false;
    s.slots = slots;
    s.kinds = in.skip(slots);
    s.values = in.skip(slots * sizeof(float));
    if (!s.kinds || !s.values)
        return false;
    uint8_t highest = 0;
    size_t textSlots = 0;
    for (size_t slot = 0; slot < slots; ++slot)
    {
        highest = std::max(highest, s.kinds[slot]);
        textSlots += s.kinds[slot] == ParameterHandler::Snapshot::kText;
    }
    uint32_t texts = 0;
    if (highest > ParameterHandler::Snapshot::kText || !in.getCount(texts, sizeof(uint32_t)) || texts != textSlots)
        return false;
    s.texts.resize(texts);
    for (std::string_view& text : s.texts)
        if (!in.get(text))
            return false;
    return in.get(s.name) && in.get(s.part) && in.get(s.indexOffset) && in.get(s.text1) && in.get(s.text2) &&
           in.get(s.categorySortIndex);
}
} // namespace

std::vector<uint8_t> writeSnapshotImage(const std::vector<ParameterHandler::Snapshot>& snapshots)
{
    Writer out;
    out.put(kMagic);
    out.put(kFormat);
    out.put(uint32_t(snapshots.size()));
    for (const ParameterHandler::Snapshot& s : snapshots)
    {
        out.put(uint32_t(s.kinds.size()));
        out.put(s.kinds.data(), s.kinds.size());
        out.put(s.values.data(), s.values.size() * sizeof(float));
        out.put(uint32_t(s.texts.size()));
        for (const std::string& text : s.texts)
            out.put(text);
        out.put(s.name);
        out.put(s.part);
        out.put(s.indexOffset);
        out.put(s.text1);
        out.put(s.text2);
        out.put(s.categorySortIndex);
    }
    return std::move(out.bytes);
}

bool SnapshotImage::open(const uint8_t* bytes, size_t size)
{
    views.clear();
    if (!bytes)
        return false;
    Reader in(bytes, size);
    uint32_t magic = 0, format = 0, count = 0;
    if (!in.get(magic) || magic != kMagic || !in.get(format) || format != kFormat || !in.getCount(count, 8))
        return false;
    // Each snapshot is read once here, whole, and kept as read: every later read of it holds.
    std::vector<ParameterHandler::SnapshotView> found(count);
    for (ParameterHandler::SnapshotView& view : found)
        if (!readOne(in, view))
            return false;
    if (!in.atEnd())
        return false;
    views = std::move(found);
    return true;
}

bool SnapshotImage::read(size_t n, ParameterHandler::SnapshotView& into) const
{
    if (n >= views.size())
        return false;
    ParameterTypeSet* const set = into.set;
    into = views[n];
    into.set = set;
    return true;
}

bool SnapshotImage::read(size_t n, ParameterHandler::Snapshot& into) const
{
    ParameterHandler::SnapshotView view;
    if (!read(n, view))
        return false;
    const auto* kinds = reinterpret_cast<const ParameterHandler::Snapshot::Kind*>(view.kinds);
    into.kinds.assign(kinds, kinds + view.slots);
    into.values.resize(view.slots);
    std::memcpy(into.values.data(), view.values, view.slots * sizeof(float));
    ParameterHandler::copyAllButSlots(into, view);
    return true;
}
