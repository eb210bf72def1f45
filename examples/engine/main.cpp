// SPDX-License-Identifier: MIT
// Prepares its watch lists once, then evaluates each line of its standard input against them and
// prints every match with where it lies; lines that cannot match are passed over unsplit.
#include <watcher/Engine.h>

#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>

int main() {
    // The lists read lines in the locale in force when they are made.
    std::setlocale(LC_CTYPE, "");
    const watcher::TWatchLists lists({"Mode", "Password"}, {"Src"});
    watcher::TWatchEvaluator evaluator(lists);

    std::string line;
    for (std::size_t number = 1; std::getline(std::cin, line); ++number) {
        evaluator.Evaluate(line, [number](const watcher::TMatch& m) {
            std::printf("%zu: %s %.*s %s [%.*s] entry %zu, bytes %zu-%zu\n", number,
                        m.kind == watcher::TWatchKind::Param ? "param" : "switch",
                        static_cast<int>(m.nameText.size()), m.nameText.data(),
                        m.caseMatch ? "exact" : "any-case", static_cast<int>(m.reference.size()),
                        m.reference.data(), m.firstEntry, m.begin, m.end);
        });
    }
}
