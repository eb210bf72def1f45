// SPDX-License-Identifier: MIT
// What the component and the engine hold, as the allocator counts it, follows what they were last
// given: after a huge watched name or a huge line, short ones bring it back down. And no line is
// read past its end, wherever it lies. This program counts every allocation of operator new.
#include <watcher/Engine.h>
#include <watcher/Veltor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<long long> live{0};

void* Allocate(std::size_t Size, std::size_t Alignment) {
    void* p = Alignment <= alignof(std::max_align_t)
                  ? std::malloc(Size == 0 ? 1 : Size)
                  : std::aligned_alloc(Alignment, (Size + Alignment - 1) / Alignment * Alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    live += static_cast<long long>(malloc_usable_size(p));
    return p;
}

void Release(void* P) {
    if (P == nullptr)
        return;
    live -= static_cast<long long>(malloc_usable_size(P));
    std::free(P);
}

} // namespace

void* operator new(std::size_t Size) {
    return Allocate(Size, alignof(std::max_align_t));
}
void* operator new[](std::size_t Size) {
    return Allocate(Size, alignof(std::max_align_t));
}
void* operator new(std::size_t Size, std::align_val_t Alignment) {
    return Allocate(Size, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment) {
    return Allocate(Size, static_cast<std::size_t>(Alignment));
}
void operator delete(void* P) noexcept {
    Release(P);
}
void operator delete[](void* P) noexcept {
    Release(P);
}
void operator delete(void* P, std::size_t) noexcept {
    Release(P);
}
void operator delete[](void* P, std::size_t) noexcept {
    Release(P);
}
void operator delete(void* P, std::align_val_t) noexcept {
    Release(P);
}
void operator delete[](void* P, std::align_val_t) noexcept {
    Release(P);
}
void operator delete(void* P, std::size_t, std::align_val_t) noexcept {
    Release(P);
}
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept {
    Release(P);
}

namespace {

using watcher::TStringList;
using watcher::TVeltor;

// Far below what a huge name or line holds, far above what short ones need.
constexpr long long kShort = 64 << 10;
const std::string kHuge(8'000'000, 'n');

// A huge name in either list, evaluated, then short lists in its place (new lists, so that the
// caller's own strings, which keep their capacity when assigned to, are not counted): the
// component holds what the short lists need, not the huge name's copy.
TEST(HeldMemory, FollowsTheWatchListsWhenTheyShrink) {
    for (TStringList TVeltor::*list : {&TVeltor::ParamWatch, &TVeltor::SwitchWatch}) {
        TVeltor v;
        v.OnParamMatch = [](TVeltor*, bool, std::string, std::string) {};
        v.OnSwitchMatch = [](TVeltor*, bool, std::string, std::string) {};
        v.ParamWatch = {"Mode"};
        v.SwitchWatch = {"Src"};
        v.Execute_LINE("prog Mode=1 -Src");
        const long long before = live;

        v.*list = TStringList{kHuge};
        v.Execute_LINE("prog Mode=1 -Src");
        EXPECT_GT(live - before, static_cast<long long>(kHuge.size()));

        v.*list = TStringList{list == &TVeltor::ParamWatch ? "Mode" : "Src"};
        v.Execute_LINE("prog Mode=1 -Src");
        EXPECT_LT(live - before, kShort);
    }
}

TEST(HeldMemory, FollowsTheLinesWhenTheyShrink) {
    std::string huge;
    for (int n = 0; n < 1'000'000; ++n)
        huge += "a -b \"c\" ";
    TVeltor v;
    v.ParamWatch = {"a"};
    v.OnParamMatch = [](TVeltor*, bool, std::string, std::string) {};
    watcher::TWatchEvaluator evaluator(watcher::TWatchLists({"a"}, {"b"}));
    const auto evaluate = [&](std::string_view Line) {
        v.Execute_LINE(Line);
        for (const auto scope : {watcher::TScope::Entries, watcher::TScope::Items})
            evaluator.Evaluate(
                Line, [](const watcher::TMatch&) {}, scope);
    };
    evaluate("prog a");
    const long long before = live;
    evaluate(huge);
    EXPECT_GT(live - before, static_cast<long long>(huge.size()));
    evaluate("prog a");
    EXPECT_LT(live - before, kShort);
}

// Lines that end where the page after them cannot be read: splitting, classifying, the test that
// passes lines over and the copies of short words read only the line's own bytes.
TEST(ReadsOfALine, StopAtItsEnd) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* const mapped =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* const end = static_cast<char*>(mapped) + page;
    ASSERT_EQ(mprotect(end, page, PROT_NONE), 0);

    const std::string text = "prog Mode=1 -Src \"Mode=two words\" mode:x /src \"a b";
    TVeltor v;
    v.ParamWatch = {"Mode"};
    v.SwitchWatch = {"Src"};
    std::size_t events = 0;
    v.OnParamMatch = [&events](TVeltor*, bool, std::string, std::string) { ++events; };
    watcher::TWatchEvaluator evaluator(watcher::TWatchLists({"Mode"}, {"Src"}));
    for (std::size_t size = 0; size <= text.size(); ++size) {
        char* const line = end - size;
        text.copy(line, size);
        v.Execute_LINE({line, size});
        for (const auto scope : {watcher::TScope::MatchesOnly, watcher::TScope::Entries})
            evaluator.Evaluate(
                {line, size}, [&events](const watcher::TMatch&) { ++events; }, scope);
    }
    EXPECT_GT(events, 0u);
    munmap(mapped, 2 * page);
}

} // namespace
