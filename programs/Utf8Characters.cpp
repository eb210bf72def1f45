// SPDX-License-Identifier: MIT
#include "Utf8Characters.h"

#include <clocale>

#include <langinfo.h>
#include <strings.h>

void UseUtf8Characters() {
    std::setlocale(LC_ALL, "");
    if (!NamesUtf8(nl_langinfo(CODESET)))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool NamesUtf8(const char* Codeset) {
    return strcasecmp(Codeset, "UTF-8") == 0 || strcasecmp(Codeset, "UTF8") == 0;
}
