// SPDX-License-Identifier: MIT
#pragma once

// The names that commonly carry secrets, as the package ships them: a file of one name a line,
// installed beside the program's other data.

#include <watcher/Types.h>

#include <string>

// The names in the file of secret names; lines that begin with # and empty ones are skipped, and
// blanks around a name do not count. Throws std::runtime_error, saying which file, when none
// can be read.
watcher::TStringList SecretNames();

// The file it reads: the one in the data folder beside the program's folder (`../share/
// watch-line/secrets`, both in the build and wherever the package is installed), or else the one
// the build was configured to install.
std::string SecretNamesFile();
