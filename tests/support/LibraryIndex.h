#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "runtime/Library.h"

namespace lectern::testing {

// library.json's text for `lib`, the symbols last, and the index beside it (docs/BUNDLE.md), as
// the content builder writes them: the symbols' names in rising order, and where each one's
// value lies in the text. Tests damage either on purpose.
inline std::pair<std::string, std::string> indexedLibrary(const nlohmann::json& lib) {
    using nlohmann::json;
    json head = lib;
    head.erase("symbols");
    std::string text = head.dump();
    text.pop_back();
    text += ",\"symbols\":";
    const size_t begin = text.size();
    text += '{';
    // nlohmann's objects keep their keys in order, so the names come out rising.
    json names = json::array(), spans = json::array();
    for (const auto& [name, def] : lib.at("symbols").items()) {
        if (text.size() > begin + 1) text += ',';
        text += json(name).dump() + ":";
        std::string body = def.dump();
        names.push_back(name);
        spans.push_back(text.size());
        spans.push_back(body.size());
        text += body;
    }
    text += '}';
    const size_t end = text.size();
    text += '}';
    return {text, json{{"format", 1},
                       {"bytes", text.size()},
                       {"hash", rt::libraryTextHash(text)},
                       {"symbols", {begin, end}},
                       {"names", names},
                       {"spans", spans}}
                      .dump()};
}

}  // namespace lectern::testing
