// SPDX-License-Identifier: MIT
#include "EmptyValues.h"

#include <string_view>

std::vector<std::string> EmptyValuesKept(const std::vector<std::string>& Words) {
    std::vector<std::string> kept;
    bool options = true;
    for (const std::string_view word : Words) {
        options = options && word != "--";
        if (options && word.size() > 3 && word.starts_with("--") &&
            word.find('=') == word.size() - 1) {
            kept.emplace_back(word.substr(0, word.size() - 1));
            kept.emplace_back();
        } else {
            kept.emplace_back(word);
        }
    }
    return kept;
}
