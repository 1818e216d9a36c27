// Inside the registry: the keys and values of one hive as the program holds them between reading
// and writing its file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kw::reg {

struct Value {
    enum class Kind { String, Dword, Raw };
    std::u16string name;  // empty: the key's default value ("@")
    Kind kind = Kind::String;
    std::u16string text;  // String: the text; Raw: the data as written after '='
    uint32_t dword = 0;

    bool SameData(const Value& other) const {
        return kind == other.kind && text == other.text && (kind != Kind::Dword || dword == other.dword);
    }
};

// Values and subkeys keep the order they were first written in; lookups go through an index by
// upper-cased name, so a key with thousands of values is written in linear time.
struct Node {
    Node() = default;
    Node(Node&&) = default;
    Node& operator=(Node&&) = default;
    // Lets its keys go one at a time: a hand edit may nest them deeper than the stack could
    // follow one call a level.
    ~Node();

    std::u16string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Node>> children;

    Node* Child(std::u16string_view childName) const;
    Node* AddChild(std::u16string_view childName);
    bool RemoveChild(std::u16string_view childName);
    Value* FindValue(std::u16string_view valueName);
    const Value* FindValue(std::u16string_view valueName) const;
    // The value's name is the one it keeps from then on.
    Value& AddValue(const Value& value);
    bool RemoveValue(std::u16string_view valueName);

private:
    std::unordered_map<std::u16string, size_t> childIndex_;
    std::unordered_map<std::u16string, size_t> valueIndex_;
};

// The same names in the same order, each value with the same data, all the way down.
bool SameTree(const Node& a, const Node& b);

// A key path's components; empty ones (doubled or trailing separators) are dropped.
std::vector<std::u16string> SplitPath(std::u16string_view path);
std::u16string JoinPath(const std::vector<std::u16string>& parts);

// The key at parts below root, made with its missing parents when create is set; null when it
// does not exist.
Node* Walk(Node& root, const std::vector<std::u16string>& parts, bool create);
const Node* Find(const Node& root, const std::vector<std::u16string>& parts);

}  // namespace kw::reg
