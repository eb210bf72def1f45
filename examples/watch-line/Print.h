#pragma once

#include "Report.h"

#include <ostream>

// A block of aligned text: the line, its entries, the found items in brackets, then one row per
// watched name with its match mode and Reference. Control characters are shown escaped.
void PrintText(const Report& Report, std::ostream& Out);

// One JSON object on one line; an unset mode is null. Bytes that are not UTF-8 become U+FFFD.
void PrintJson(const Report& Report, std::ostream& Out);
