// SPDX-License-Identifier: MIT
// Shows a command line, its first argument, with the entries of every watched secret that has a
// value hidden: each handler asks which entries its match was made of. The component belongs to an
// owner, as on a form, which releases it.
#include <watcher/Component.h>
#include <watcher/Veltor.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    watcher::TComponent form;
    auto* veltor = new watcher::TVeltor(&form);
    veltor->ParamWatch = {"Password"};
    veltor->SwitchWatch = {"Password"};

    std::vector<watcher::TEntrySpan> secrets;
    veltor->OnParamMatch = veltor->OnSwitchMatch = [&secrets](watcher::TVeltor* Sender, bool,
                                                              std::string, std::string Reference) {
        if (!Reference.empty()) {
            secrets.push_back(Sender->MatchedEntries());
        }
    };
    veltor->Execute_LINE(argc > 1 ? argv[1] : "mysql -u root \"Password=two words\" -password:x");

    watcher::TStringList shown = veltor->ParamString;
    for (const watcher::TEntrySpan& span : secrets) {
        for (std::size_t entry = span.first; entry <= span.last; ++entry) {
            shown[entry] = "***";
        }
    }
    for (const std::string& entry : shown) {
        std::printf("[%s]", entry.c_str());
    }
    std::printf("\n%zu of %zu found items hidden\n", secrets.size(),
                veltor->FoundParams().size() + veltor->FoundSwitches().size());
}
