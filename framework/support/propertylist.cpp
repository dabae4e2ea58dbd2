#include "propertylist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace
{
// libplist reads XML reals with strtod, so under a decimal-comma locale "0.5" would read
// as 0. Switching the calling thread only leaves the host's other threads alone.
class ClassicNumbers
{
public:
    ClassicNumbers()
    {
        static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (classic)
            previous = ::uselocale(classic);
    }
    ~ClassicNumbers()
    {
        if (previous)
            ::uselocale(previous);
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    locale_t previous = static_cast<locale_t>(0);
};

// Whether the text is UTF-8, and, unless controls are allowed, free of the control
// characters XML 1.0 has no form for: libplist writes those raw, which makes the whole file
// unreadable to other readers.
bool isText(const std::string& text, bool controls)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        const unsigned char lead = *p++;
        if (lead < 0x80)
        {
            if (!controls && lead < 0x20 && lead != '\t' && lead != '\n')
                return false;
            continue;
        }
        int more = 0;
        uint32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            more = 1, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            more = 2, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            more = 3, code = lead & 0x07;
        else
            return false;
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i, ++p)
        {
            if ((*p & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3F);
        }
        const bool overlong = (more == 2 && code < 0x800) || (more == 3 && code < 0x10000);
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        if (overlong || surrogate || code > 0x10FFFF || code == 0xFFFE || code == 0xFFFF)
            return false;
    }
    return true;
}

bool isPlainText(const std::string& text)
{
    return isText(text, false);
}

uint64_t readBigEndian(const uint8_t* p, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Walks the object graph of a binary list as libplist will expand it: every reference
// becomes a node of its own, so a small file of shared references can stand for an
// exponential tree. Cycles are refused too.
class BinaryShape
{
public:
    BinaryShape(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool withinBounds()
    {
        if (size < 8 + 32)
            return false;
        const uint8_t* trailer = data + size - 32;
        offsetWidth = trailer[6];
        refWidth = trailer[7];
        count = readBigEndian(trailer + 8, 8);
        const uint64_t top = readBigEndian(trailer + 16, 8);
        table = readBigEndian(trailer + 24, 8);
        if (offsetWidth == 0 || offsetWidth > 8 || refWidth == 0 || refWidth > 8)
            return false;
        // Writers store each distinct object once, so a real list has no more objects
        // than nodes.
        if (count == 0 || count > PropertyList::kMaxNodes || top >= count)
            return false;
        if (table < 8 || table > size - 32 || count > (size - 32 - table) / offsetWidth)
            return false;
        objects.assign(count, Object{});
        return visit(top);
    }

private:
    // Object kinds, the high nibble of an object's marker byte.
    static constexpr uint8_t kAscii = 0x5;
    static constexpr uint8_t kUtf16 = 0x6;
    static constexpr uint8_t kArray = 0xA;
    static constexpr uint8_t kOrderedSet = 0xB;
    static constexpr uint8_t kSet = 0xC;
    static constexpr uint8_t kDictionary = 0xD;

    enum class State : uint8_t
    {
        kUnseen,
        kOpen,
        kDone
    };
    struct Object
    {
        State state = State::kUnseen;
        uint64_t refs = 0; // position of the first reference
        uint64_t refCount = 0;
        uint64_t nodes = 1;
        uint64_t depth = 0; // containers count, scalars do not
    };

    bool readObject(uint64_t index)
    {
        Object& object = objects[index];
        const uint64_t offset = readBigEndian(data + table + index * offsetWidth, offsetWidth);
        if (offset < 8 || offset >= table)
            return false;
        const uint8_t marker = data[offset];
        const uint8_t kind = marker >> 4;
        const bool dictionary = kind == kDictionary;
        const bool container = dictionary || kind == kArray || kind == kOrderedSet || kind == kSet;
        if (!container && kind != kAscii && kind != kUtf16)
            return true;
        uint64_t position = offset + 1;
        uint64_t entries = marker & 0x0F;
        if (entries == 0x0F)
        {
            if (position >= table || (data[position] >> 4) != 0x1)
                return false;
            const size_t width = size_t{1} << (data[position] & 0x0F);
            if (width > 8 || table - position - 1 < width)
                return false;
            entries = readBigEndian(data + position + 1, width);
            position += 1 + width;
        }
        if (!container)
            return textWithoutNul(position, entries, kind == kUtf16 ? 2 : 1);
        const uint64_t room = (table - position) / refWidth;
        if (entries > room || (dictionary && entries > room / 2))
            return false;
        object.refs = position;
        object.refCount = dictionary ? entries * 2 : entries;
        object.depth = 1;
        return true;
    }

    // libplist keeps strings as C strings with a separate length and asserts that the
    // two agree when it reads a key, so an embedded NUL would abort the host.
    bool textWithoutNul(uint64_t position, uint64_t units, size_t width) const
    {
        if (units > (table - position) / width)
            return false;
        for (uint64_t i = 0; i < units; ++i)
        {
            if (readBigEndian(data + position + i * width, width) == 0)
                return false;
        }
        return true;
    }

    uint64_t ref(const Object& object, uint64_t k) const
    {
        return readBigEndian(data + object.refs + k * refWidth, refWidth);
    }

    bool visit(uint64_t top)
    {
        struct Frame
        {
            uint64_t index;
            uint64_t next;
        };
        std::vector<Frame> stack;
        auto open = [&](uint64_t index)
        {
            if (!readObject(index))
                return false;
            objects[index].state = State::kOpen;
            stack.push_back({index, 0});
            return true;
        };
        if (!open(top))
            return false;
        while (!stack.empty())
        {
            Frame& frame = stack.back();
            Object& object = objects[frame.index];
            if (frame.next < object.refCount)
            {
                const uint64_t child = ref(object, frame.next++);
                if (child >= count || objects[child].state == State::kOpen)
                    return false;
                if (objects[child].state == State::kUnseen && !open(child))
                    return false;
                continue;
            }
            for (uint64_t k = 0; k < object.refCount; ++k)
            {
                const Object& child = objects[ref(object, k)];
                object.nodes += child.nodes;
                object.depth = std::max(object.depth, child.depth + 1);
                if (object.nodes > PropertyList::kMaxNodes || object.depth > PropertyList::kMaxDepth)
                    return false;
            }
            object.state = State::kDone;
            stack.pop_back();
        }
        return true;
    }

    const uint8_t* data;
    size_t size;
    size_t offsetWidth = 0;
    size_t refWidth = 0;
    uint64_t count = 0;
    uint64_t table = 0;
    std::vector<Object> objects;
};

bool startsWith(std::string_view text, size_t at, std::string_view prefix)
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Length of "array" or "dict" at `at` when it is a whole tag name, else 0.
size_t containerName(std::string_view text, size_t at)
{
    for (std::string_view name : {std::string_view("array"), std::string_view("dict")})
    {
        const size_t after = at + name.size();
        if (startsWith(text, at, name) && after < text.size() &&
            (isSpace(text[after]) || text[after] == '>' || text[after] == '/'))
            return name.size();
    }
    return 0;
}

size_t skipSpace(std::string_view text, size_t at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// The nesting and node count of an XML list, read from its tags before libplist builds
// the tree. Container tags carrying anything but white space are refused, so this count
// and the parser cannot disagree about where a container opens or closes.
bool xmlWithinBounds(std::string_view text)
{
    // No XML may hold a NUL; libplist would keep one inside a string, and its copies
    // would then read past their end.
    if (text.find('\0') != std::string_view::npos)
        return false;
    size_t depth = 0;
    size_t nodes = 0;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos)
    {
        size_t end = std::string_view::npos;
        if (startsWith(text, at, "<!--"))
            end = text.find("-->", at + 4), end = end == std::string_view::npos ? end : end + 3;
        else if (startsWith(text, at, "<![CDATA["))
            end = text.find("]]>", at + 9), end = end == std::string_view::npos ? end : end + 3;
        else if (startsWith(text, at, "<?"))
            end = text.find("?>", at + 2), end = end == std::string_view::npos ? end : end + 2;
        else if (startsWith(text, at, "<!"))
        {
            // A document type with an internal subset could hide tags; plists have none.
            end = text.find('>', at);
            if (end != std::string_view::npos &&
                text.substr(at, end - at).find('[') != std::string_view::npos)
                return false;
            end = end == std::string_view::npos ? end : end + 1;
        }
        else
        {
            const bool closing = startsWith(text, at, "</");
            const size_t name = at + (closing ? 2 : 1);
            const size_t length = containerName(text, name);
            if (!closing && ++nodes > PropertyList::kMaxNodes)
                return false;
            if (length == 0)
            {
                at = name;
                continue;
            }
            size_t rest = skipSpace(text, name + length);
            const bool empty = !closing && startsWith(text, rest, "/");
            rest += empty ? 1 : 0;
            if (rest >= text.size() || text[rest] != '>')
                return false;
            if (closing)
                depth -= depth > 0 ? 1 : 0;
            else if (!empty && ++depth > PropertyList::kMaxDepth)
                return false;
            at = rest + 1;
            continue;
        }
        if (end == std::string_view::npos)
            return false;
        at = end;
    }
    return true;
}

PropertyList::Type typeOf(plist_t node)
{
    switch (plist_get_node_type(node))
    {
    case PLIST_BOOLEAN:
        return PropertyList::Type::kBool;
    case PLIST_UINT:
        return PropertyList::Type::kInteger;
    case PLIST_REAL:
        return PropertyList::Type::kReal;
    case PLIST_STRING:
        return PropertyList::Type::kString;
    case PLIST_DATA:
        return PropertyList::Type::kData;
    case PLIST_DATE:
        return PropertyList::Type::kDate;
    case PLIST_ARRAY:
        return PropertyList::Type::kArray;
    case PLIST_DICT:
        return PropertyList::Type::kDictionary;
    case PLIST_NONE:
        return PropertyList::Type::kNone;
    default:
        return PropertyList::Type::kOther;
    }
}

// The key and value of every entry of a dictionary, in its order.
template <typename Visit> void forEachEntry(plist_t dictionary, Visit visit)
{
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(dictionary, &iterator);
    for (;;)
    {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, iterator, &key, &value);
        if (!key)
            break;
        visit(key, value);
        std::free(key);
    }
    std::free(iterator);
}

// Whether every key and string below the node is text (isText).
bool holdsText(plist_t node, bool controls)
{
    switch (plist_get_node_type(node))
    {
    case PLIST_STRING:
    {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        const bool plain = text && isText(text, controls);
        std::free(text);
        return plain;
    }
    case PLIST_ARRAY:
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            if (!holdsText(plist_array_get_item(node, i), controls))
                return false;
        return true;
    case PLIST_DICT:
    {
        bool plain = true;
        forEachEntry(node, [&](const char* key, plist_t value)
                     { plain = plain && isText(key, controls) && holdsText(value, controls); });
        return plain;
    }
    default:
        return true;
    }
}

bool hasDuplicateKeys(plist_t node)
{
    switch (plist_get_node_type(node))
    {
    case PLIST_ARRAY:
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            if (hasDuplicateKeys(plist_array_get_item(node, i)))
                return true;
        return false;
    case PLIST_DICT:
    {
        std::set<std::string> seen;
        bool duplicate = false;
        forEachEntry(node, [&](const char* key, plist_t value)
                     { duplicate = duplicate || !seen.insert(key).second || hasDuplicateKeys(value); });
        return duplicate;
    }
    default:
        return false;
    }
}

// A copy in which every key is there once, with the last of its values, at the place of
// its first. A binary list can name a key twice; reads find the first value and writes
// replace only that one, so what was written would not read back.
plist_t withoutDuplicateKeys(plist_t node)
{
    switch (plist_get_node_type(node))
    {
    case PLIST_ARRAY:
    {
        plist_t copy = plist_new_array();
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            plist_array_append_item(copy, withoutDuplicateKeys(plist_array_get_item(node, i)));
        return copy;
    }
    case PLIST_DICT:
    {
        plist_t copy = plist_new_dict();
        forEachEntry(node, [&](const char* key, plist_t value)
                     { plist_dict_set_item(copy, key, withoutDuplicateKeys(value)); });
        return copy;
    }
    default:
        return plist_copy(node);
    }
}

template <typename Writer> std::vector<uint8_t> serialize(plist_t root, Writer write, void (*release)(char*))
{
    if (!root)
        return {};
    char* text = nullptr;
    uint32_t length = 0;
    {
        ClassicNumbers classic;
        write(root, &text, &length);
    }
    std::vector<uint8_t> bytes;
    if (text)
    {
        bytes.assign(text, text + length);
        release(text);
    }
    return bytes;
}
} // namespace

PropertyList::PropertyList() : root(plist_new_dict()) {}

PropertyList::PropertyList(plist_t adopted) : root(adopted) {}

PropertyList::PropertyList(const PropertyList& other) : root(other.root ? plist_copy(other.root) : nullptr) {}

PropertyList::PropertyList(PropertyList&& other) noexcept : root(std::exchange(other.root, nullptr)) {}

PropertyList& PropertyList::operator=(PropertyList other) noexcept
{
    std::swap(root, other.root);
    return *this;
}

PropertyList::~PropertyList()
{
    plist_free(root);
}

PropertyList PropertyList::copyOf(plist_t node)
{
    return PropertyList(node ? plist_copy(node) : nullptr);
}

std::optional<PropertyList> PropertyList::parse(const uint8_t* data, size_t size)
{
    if (!data || size == 0 || size > kMaxSize)
        return std::nullopt;
    plist_t node = nullptr;
    const auto* text = reinterpret_cast<const char*>(data);
    const auto length = static_cast<uint32_t>(size);
    if (size >= 8 && std::memcmp(data, "bplist00", 8) == 0)
    {
        if (!BinaryShape(data, size).withinBounds())
            return std::nullopt;
        plist_from_bin(text, length, &node);
    }
    else
    {
        if (!xmlWithinBounds(std::string_view(text, size)))
            return std::nullopt;
        ClassicNumbers classic;
        plist_from_xml(text, length, &node);
    }
    if (!node)
        return std::nullopt;
    // A key or string that is not UTF-8 would be written as an empty one, and the binary
    // list written then is one no reader takes.
    if (!holdsText(node, true))
    {
        plist_free(node);
        return std::nullopt;
    }
    if (hasDuplicateKeys(node))
    {
        plist_t unique = withoutDuplicateKeys(node);
        plist_free(node);
        node = unique;
    }
    return PropertyList(node);
}

std::vector<uint8_t> PropertyList::toXml() const
{
    return serialize(root, plist_to_xml, plist_to_xml_free);
}

std::vector<uint8_t> PropertyList::toBinary() const
{
    return serialize(root, plist_to_bin, plist_to_bin_free);
}

plist_t PropertyList::release()
{
    return std::exchange(root, nullptr);
}

bool PropertyList::isDictionary() const
{
    return plist_get_node_type(root) == PLIST_DICT;
}

plist_t PropertyList::item(const std::string& key) const
{
    if (!isDictionary() || key.find('\0') != std::string::npos)
        return nullptr;
    return plist_dict_get_item(root, key.c_str());
}

bool PropertyList::has(const std::string& key) const
{
    return item(key) != nullptr;
}

PropertyList::Type PropertyList::type(const std::string& key) const
{
    return typeOf(item(key));
}

std::vector<std::string> PropertyList::keys() const
{
    std::vector<std::string> names;
    if (isDictionary())
        forEachEntry(root, [&](const char* key, plist_t) { names.emplace_back(key); });
    return names;
}

bool PropertyList::remove(const std::string& key)
{
    if (!has(key))
        return false;
    plist_dict_remove_item(root, key.c_str());
    return true;
}

bool PropertyList::set(const std::string& key, plist_t value)
{
    if (!isDictionary() || !isPlainText(key))
    {
        plist_free(value);
        return false;
    }
    plist_dict_set_item(root, key.c_str(), value);
    return true;
}

bool PropertyList::setBool(const std::string& key, bool value)
{
    return set(key, plist_new_bool(value ? 1 : 0));
}

bool PropertyList::setInt32(const std::string& key, int32_t value)
{
    // libplist keeps every integer in 64 unsigned bits and writes them back as signed.
    return set(key, plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

bool PropertyList::setReal(const std::string& key, double value)
{
    return set(key, plist_new_real(value));
}

bool PropertyList::setString(const std::string& key, const std::string& utf8)
{
    if (!isPlainText(utf8))
        return false;
    return set(key, plist_new_string(utf8.c_str()));
}

bool PropertyList::setValue(const std::string& key, const PropertyList& value)
{
    if (!value.root || !holdsText(value.root, false))
        return false;
    return set(key, plist_copy(value.root));
}

PropertyList PropertyList::getValue(const std::string& key) const
{
    return copyOf(item(key));
}

PropertyList::Type PropertyList::rootType() const
{
    return root ? typeOf(root) : Type::kNone;
}

bool PropertyList::setData(const std::string& key, const uint8_t* data, size_t size)
{
    if (!data && size > 0)
        return false;
    return set(key, plist_new_data(size > 0 ? reinterpret_cast<const char*>(data) : "", size));
}

bool PropertyList::getBool(const std::string& key, bool& value) const
{
    const plist_t node = item(key);
    if (plist_get_node_type(node) != PLIST_BOOLEAN)
        return false;
    uint8_t flag = 0;
    plist_get_bool_val(node, &flag);
    value = flag != 0;
    return true;
}

bool PropertyList::getInt32(const std::string& key, int32_t& value) const
{
    const plist_t node = item(key);
    if (plist_get_node_type(node) != PLIST_UINT)
        return false;
    uint64_t bits = 0;
    plist_get_uint_val(node, &bits);
    // Integers above INT64_MAX are marked unsigned inside libplist; only the comparison
    // with a freshly made (signed) node tells them apart from negative numbers.
    const plist_t same = plist_new_uint(bits);
    const bool isSigned = plist_compare_node_value(node, same);
    plist_free(same);
    const auto number = static_cast<int64_t>(bits);
    if (!isSigned || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

bool PropertyList::getReal(const std::string& key, double& value) const
{
    const plist_t node = item(key);
    if (plist_get_node_type(node) != PLIST_REAL)
        return false;
    plist_get_real_val(node, &value);
    return true;
}

bool PropertyList::getString(const std::string& key, std::string& value) const
{
    const plist_t node = item(key);
    if (plist_get_node_type(node) != PLIST_STRING)
        return false;
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    value.assign(text ? text : "", text ? length : 0);
    return true;
}

bool PropertyList::getData(const std::string& key, std::vector<uint8_t>& value) const
{
    const plist_t node = item(key);
    if (plist_get_node_type(node) != PLIST_DATA)
        return false;
    uint64_t length = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(plist_get_data_ptr(node, &length));
    if (bytes)
        value.assign(bytes, bytes + length);
    else
        value.clear();
    return true;
}
