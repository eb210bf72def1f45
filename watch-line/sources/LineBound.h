// SPDX-License-Identifier: MIT
#pragma once

// How long a command line may be before it is skipped instead of evaluated, so that no source,
// such as a file that is /dev/zero or a process that points its arguments at a large area, can
// make the program take memory without end.

#include <cstddef>

// The default: above the most that Linux takes for a new program's arguments and environment
// together (three quarters of its 8 MiB stack limit for them), so that no command line that a
// program was started with is ever skipped.
constexpr std::size_t kDefaultMaxLineBytes = std::size_t{8} << 20;
