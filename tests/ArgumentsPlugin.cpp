// SPDX-License-Identifier: MIT
// The plugin that PluginHost.cpp loads: it reports what the component makes of the program's
// arguments (ReportArguments.h).
#include "ReportArguments.h"

extern "C" void Report() {
    ReportProgramArguments();
}
