// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The words of a command line, the program's name left out, with each `--name=` written as the two
// words `--name` and `''`, so that it gives the option the empty value, as `--name ''` does;
// CLI11 would take the next word instead. Words after `--` are lines and stay as they are.
std::vector<std::string> EmptyValuesKept(const std::vector<std::string>& Words);
