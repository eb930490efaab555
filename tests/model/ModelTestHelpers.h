#pragma once

#include "base/VbCompat.h"
#include "model/clsQYModuleProperties.h"
#include "support/CoreTestSupport.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zr4::test {

inline std::vector<std::string> FixtureLines(const std::string& name) {
    std::ifstream in(std::string(ZR4_FIXTURES_DIR) + "/" + name);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

// Every index of a property as (i, j); a scalar has the single pair (0, 0).
inline std::vector<std::pair<int, int>> IndicesOf(const clsQYModuleProperties::PropertyInfo& p) {
    std::vector<std::pair<int, int>> out;
    if (p.size1 == 0)
        out.emplace_back(0, 0);
    for (int i = 0; i < p.size1; ++i) {
        if (p.size2 == 0)
            out.emplace_back(i, 0);
        for (int j = 0; j < p.size2; ++j)
            out.emplace_back(i, j);
    }
    return out;
}

// "Name", "Name(3)" or "Name(1,255)", as the defaults fixture writes them.
inline std::string KeyOf(const clsQYModuleProperties::PropertyInfo& p, int i, int j) {
    std::string key = p.name;
    if (p.size1 == 0)
        return key;
    key += "(" + std::to_string(i);
    if (p.size2 != 0)
        key += "," + std::to_string(j);
    return key + ")";
}

// The key of every element of the object, in catalogue order.
inline const std::vector<std::string>& AllKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const auto& p : clsQYModuleProperties::Properties())
            for (auto [i, j] : IndicesOf(p))
                k.push_back(KeyOf(p, i, j));
        return k;
    }();
    return keys;
}

// Every element of the object read by name, in the order of AllKeys().
inline std::vector<std::string> Snapshot(const clsQYModuleProperties& m) {
    std::vector<std::string> all;
    all.reserve(AllKeys().size());
    for (const auto& p : clsQYModuleProperties::Properties())
        for (auto [i, j] : IndicesOf(p))
            all.push_back(m.Get(p.name, i, j));
    return all;
}

// The keys whose values differ between two snapshots.
inline std::vector<std::string> Changed(const std::vector<std::string>& a,
                                        const std::vector<std::string>& b) {
    std::vector<std::string> keys;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k])
            keys.push_back(AllKeys()[k]);
    return keys;
}

// What an element holds when nothing has written it.
inline std::string Untouched(const clsQYModuleProperties::PropertyInfo& p) {
    return p.kind == KindBool ? "False" : p.kind == KindByte ? "0" : "";
}

} // namespace zr4::test
