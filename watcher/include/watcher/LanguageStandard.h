// SPDX-License-Identifier: MIT
#pragma once

/// \file
/// The language standard the public headers need: C++17. An older one is told so at once, before
/// the headers' first use of `std::string_view` fails less plainly.

#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L
#error "The watcher library's headers need C++17 or later (compile with -std=c++17)."
#endif
