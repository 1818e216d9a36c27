/*
 * Keeps each key's values and subkeys in vectors in the order first added, beside maps from the
 * ASCII upper-cased name to the position, so lookups ignore ASCII case while order is kept.
 * Removing erases from the vector and rebuilds the map. Deep trees are freed and compared with
 * explicit work lists, and Walk and Find follow a split path from a root.
 */
#include "platform/registry_tree.h"

#include <utility>

#include "platform/text.h"

namespace kw::reg {

namespace {

// Rebuilt in full because an erase moves every later entry down one, so each removal costs time
// linear in the list.
template <typename List, typename NameOf>
void Reindex(const List& list, std::unordered_map<std::u16string, size_t>& index, NameOf nameOf) {
    index.clear();
    for (size_t i = 0; i < list.size(); ++i) index.emplace(ToUpperAscii(nameOf(list[i])), i);
}

}  // namespace

Node::~Node() {
    // Example: a chain of ten thousand nested keys is freed here one node per pass, each node's
    // own destructor finding no children.
    std::vector<std::unique_ptr<Node>> letGo = std::move(children);
    while (!letGo.empty()) {
        std::unique_ptr<Node> node = std::move(letGo.back());
        letGo.pop_back();
        for (auto& child : node->children) letGo.push_back(std::move(child));
        node->children.clear();  // its own destructor then has nothing to follow
    }
}

Node* Node::Child(std::u16string_view childName) const {
    auto found = childIndex_.find(ToUpperAscii(childName));
    return found == childIndex_.end() ? nullptr : children[found->second].get();
}

Node* Node::AddChild(std::u16string_view childName) {
    // A name already present in any ASCII case returns that key, keeping its first spelling.
    if (Node* existing = Child(childName)) return existing;
    childIndex_.emplace(ToUpperAscii(childName), children.size());
    children.push_back(std::make_unique<Node>());
    children.back()->name = childName;
    return children.back().get();
}

bool Node::RemoveChild(std::u16string_view childName) {
    auto found = childIndex_.find(ToUpperAscii(childName));
    if (found == childIndex_.end()) return false;
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(found->second));
    Reindex(children, childIndex_, [](const auto& child) { return child->name; });
    return true;
}

Value* Node::FindValue(std::u16string_view valueName) {
    auto found = valueIndex_.find(ToUpperAscii(valueName));
    // The pointer lasts only until the values vector next changes, as AddValue and RemoveValue may
    // move its elements.
    return found == valueIndex_.end() ? nullptr : &values[found->second];
}

const Value* Node::FindValue(std::u16string_view valueName) const { return const_cast<Node*>(this)->FindValue(valueName); }

Value& Node::AddValue(const Value& value) {
    valueIndex_.emplace(ToUpperAscii(value.name), values.size());
    values.push_back(value);
    return values.back();
}

bool Node::RemoveValue(std::u16string_view valueName) {
    auto found = valueIndex_.find(ToUpperAscii(valueName));
    if (found == valueIndex_.end()) return false;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(found->second));
    Reindex(values, valueIndex_, [](const Value& value) { return value.name; });
    return true;
}

bool SameTree(const Node& a, const Node& b) {
    // A list of pairs still to compare rather than recursion: a tree may be far deeper than wide.
    std::vector<std::pair<const Node*, const Node*>> pending{{&a, &b}};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        // Names compare exactly here, not ignoring case, and entries pair by position: the same
        // keys in another order differ.
        if (x->name != y->name || x->values.size() != y->values.size() || x->children.size() != y->children.size()) {
            return false;
        }
        for (size_t i = 0; i < x->values.size(); ++i) {
            if (x->values[i].name != y->values[i].name || !x->values[i].SameData(y->values[i])) return false;
        }
        for (size_t i = 0; i < x->children.size(); ++i) pending.emplace_back(x->children[i].get(), y->children[i].get());
    }
    return true;
}

std::vector<std::u16string> SplitPath(std::u16string_view path) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// No separator goes before the first part, so joining split parts drops doubled and edge
// separators.
std::u16string JoinPath(const std::vector<std::u16string>& parts) {
    std::u16string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += u'\\';
        out += part;
    }
    return out;
}

Node* Walk(Node& root, const std::vector<std::u16string>& parts, bool create) {
    Node* node = &root;
    // Empty parts return root itself; with create set every part is found or made, so null comes
    // only when create is false.
    for (const auto& part : parts) {
        Node* next = create ? node->AddChild(part) : node->Child(part);
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

const Node* Find(const Node& root, const std::vector<std::u16string>& parts) {
    return Walk(const_cast<Node&>(root), parts, false);  // creates nothing, so changes nothing
}

}  // namespace kw::reg
