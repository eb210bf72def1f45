// SPDX-License-Identifier: MIT
#pragma once

// How the window and watch-line choose their locale. The component ignores case as the locale has
// it; both programs take text as UTF-8 (Qt hands it over so, and terminals nearly always send it),
// so their characters must be UTF-8 whatever the user's locale says.

// Takes the user's locale from the environment. Where its characters are not UTF-8, the character
// type alone becomes C.UTF-8, so that the user's other settings stay; a locale whose characters are
// UTF-8 already is kept whole, with its own case rules.
void UseUtf8Characters();

// Whether `Codeset`, a name as nl_langinfo(CODESET) gives it, names UTF-8. C libraries spell it
// differently (UTF-8, utf8), so case and the hyphen do not count.
bool NamesUtf8(const char* Codeset);
