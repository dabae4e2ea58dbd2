#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An owned property-list tree, usually a dictionary of scalars, readable and writable in
// the XML and binary forms. Values keep their kind: an integer never reads as a real and
// a real never reads as an integer.
class PropertyList
{
public:
    enum class Type
    {
        kNone, // no such key, or no tree
        kBool,
        kInteger,
        kReal,
        kString,
        kData,
        kDate,
        kArray,
        kDictionary,
        kOther,
    };

    // Far above any preference file, preset or state; parse() refuses anything larger.
    static constexpr size_t kMaxSize = 64 * 1024 * 1024;
    // libplist copies, writes and frees trees recursively, and expands every reference
    // of a binary list into its own node; these bounds keep hostile input from
    // overflowing the stack or exhausting memory.
    static constexpr size_t kMaxDepth = 128;
    static constexpr size_t kMaxNodes = 1 << 16;

    PropertyList();                         // an empty dictionary
    explicit PropertyList(plist_t adopted); // takes ownership; null gives no tree
    PropertyList(const PropertyList& other);
    PropertyList(PropertyList&& other) noexcept;
    PropertyList& operator=(PropertyList other) noexcept;
    ~PropertyList();

    // A deep copy of a tree that stays its owner's.
    static PropertyList copyOf(plist_t node);

    // XML or binary; nullopt for anything else, including truncated input, input beyond
    // the bounds above and XML that is not well-formed. The root may be of any kind.
    static std::optional<PropertyList> parse(const uint8_t* data, size_t size);

    // Empty when there is no tree.
    std::vector<uint8_t> toXml() const;
    std::vector<uint8_t> toBinary() const;

    // Hands the tree to the caller, who frees it with plist_free; no tree is left.
    plist_t release();

    bool isDictionary() const;
    bool has(const std::string& key) const;
    Type type(const std::string& key) const;
    // In the dictionary's order.
    std::vector<std::string> keys() const;
    // Answers whether the key was there.
    bool remove(const std::string& key);

    // Setters replace any value of the key and answer false when this is not a
    // dictionary. Keys and strings must be UTF-8 without NUL or other control characters
    // than tab and line feed, since XML can carry no others faithfully.
    bool setBool(const std::string& key, bool value);
    bool setInt32(const std::string& key, int32_t value);
    bool setReal(const std::string& key, double value); // libplist's XML drops the sign of a zero
    bool setString(const std::string& key, const std::string& utf8);
    bool setData(const std::string& key, const uint8_t* data, size_t size);
    // A copy of a value of any kind; false as for the setters, for no tree, and for a tree
    // with a key or string that is not plain text.
    bool setValue(const std::string& key, const PropertyList& value);

    // Getters succeed only for a value of their own kind (and, for getInt32, one in its
    // range); on failure the output is left as it was.
    bool getBool(const std::string& key, bool& value) const;
    bool getInt32(const std::string& key, int32_t& value) const;
    bool getReal(const std::string& key, double& value) const;
    bool getString(const std::string& key, std::string& value) const;
    bool getData(const std::string& key, std::vector<uint8_t>& value) const;
    // A copy of the key's value, of any kind; no tree when the key is absent.
    PropertyList getValue(const std::string& key) const;
    // The kind of the root; kNone without a tree.
    Type rootType() const;

private:
    plist_t item(const std::string& key) const;
    bool set(const std::string& key, plist_t value);

    plist_t root = nullptr;
};
