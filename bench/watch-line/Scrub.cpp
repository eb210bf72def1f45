// SPDX-License-Identifier: MIT
// A process that overwrites its arguments as soon as it starts, as a program wipes a password it
// was given, then lives for as many milliseconds as its first argument said, for watch-line
// --follow to catch with the arguments it was started with.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    const long long milliseconds = argc > 1 ? std::atoll(argv[1]) : 0;
    for (int i = 1; i < argc; ++i)
        std::memset(argv[i], 'x', std::strlen(argv[i]));
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}
