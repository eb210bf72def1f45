// SPDX-License-Identifier: MIT
// A program that loads the component only once `main` has begun, in a plugin: `plugin_host PLUGIN
// DEED ARGUMENT...` does DEED to the ARGUMENTs as programs do (ArgumentDeeds.h), then loads PLUGIN
// and calls its `Report`, which prints what the component makes of the program's arguments
// (ReportArguments.h). The host itself does not link the component.
#include "ArgumentDeeds.h"

#include <cstdio>

#include <dlfcn.h>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    DoToArguments(argv[2], argc - 3, argv + 3);
    void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto* report = reinterpret_cast<void (*)()>(dlsym(plugin, "Report"));
    if (report == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    report();
    return 0;
}
