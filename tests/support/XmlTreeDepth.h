// The depth of the elements TinyXML built from a text (an element in the
// document is 1), walked without recursion: what a nesting measure of the
// text must never come out below.
#pragma once
#include <tinyxml.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace TestSupport {

inline int BuiltXmlDepth(const TiXmlNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> todo{{&root, 0}};
    while (!todo.empty()) {
        const auto [node, depth] = todo.back();
        todo.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            const int childDepth = depth + (child->ToElement() ? 1 : 0);
            deepest = std::max(deepest, childDepth);
            todo.emplace_back(child, childDepth);
        }
    }
    return deepest;
}

} // namespace TestSupport
