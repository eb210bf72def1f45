// SPDX-License-Identifier: MIT
#pragma once

// What the tests of watch-line share: the program, its JSON records, and a running process with
// known arguments for it to find.

#include "RunProcess.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <pwd.h>

using nlohmann::json;
using Strings = std::vector<std::string>;

inline const std::filesystem::path kWatchLine = WATCH_LINE;
inline const std::filesystem::path kIdleChild = std::filesystem::canonical(IDLE_CHILD);
inline const std::filesystem::path kTitledChild = std::filesystem::canonical(TITLED_CHILD);

// The records a run printed with --json, one a line.
inline json Records(const std::string& Out) {
    json records = json::array();
    std::size_t start = 0;
    for (std::size_t end; (end = Out.find('\n', start)) != std::string::npos; start = end + 1)
        records.push_back(json::parse(Out.substr(start, end - start)));
    return records;
}

inline json RunJson(const Strings& Arguments, const std::string& Input = {}, int ExitCode = 0) {
    Strings arguments{"--json"};
    arguments.insert(arguments.end(), Arguments.begin(), Arguments.end());
    const ProcessResult run = RunProcess(kWatchLine, arguments, Input);
    EXPECT_EQ(run.exitCode, ExitCode) << arguments[1];
    EXPECT_EQ(run.err, "");
    return Records(run.out);
}

inline json Rows(std::vector<std::tuple<std::string, json, std::string>> Rows) {
    json list = json::array();
    for (auto& [name, mode, reference] : Rows) {
        const bool matched = mode == "True" || mode == "False";
        list.push_back({{"name", name},
                        {"mode", mode},
                        {"matched", matched},
                        {"exact", mode == "True"},
                        {"reference", reference}});
    }
    return list;
}

// A file in the test's own temporary folder that holds `Text`.
inline std::string WriteFile(const std::string& Name, const std::string& Text) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("watch-line-test-" + std::to_string(getpid()) + "-" + Name);
    std::ofstream(path, std::ios::binary) << Text;
    return path.string();
}

// The program, and its arguments, that starts an idle child and then runs it, as setpriv does.
struct StartedBy {
    Strings starter;
};

// A running process with known arguments, the idle child's unless told; it ends with the test.
class IdleChild {
public:
    explicit IdleChild(const Strings& Arguments, const std::filesystem::path& Program = kIdleChild)
        : started_(StartProcess(Program, Arguments)) {
        AwaitReady();
    }
    IdleChild(const StartedBy& Starter, const Strings& Arguments)
        : started_(Start(Starter.starter, Arguments)) {
        AwaitReady();
    }
    IdleChild(const IdleChild&) = delete;
    IdleChild& operator=(const IdleChild&) = delete;
    ~IdleChild() { End(); }

    pid_t Pid() const { return started_.pid; }
    // Closes its standard input, on which it ends, and waits until it has.
    void End() {
        if (started_.pid > 0)
            CollectOutput(started_, {});
        started_.pid = -1;
    }

private:
    void AwaitReady() {
        char ready[6];
        if (started_.pid > 0 && read(started_.out, ready, sizeof ready) != sizeof ready)
            ADD_FAILURE() << "the idle child did not start";
    }

    static StartedProcess Start(const Strings& Starter, const Strings& Arguments) {
        Strings arguments(Starter.begin() + 1, Starter.end());
        arguments.push_back(kIdleChild.string());
        arguments.insert(arguments.end(), Arguments.begin(), Arguments.end());
        return StartProcess(Starter.front(), arguments);
    }

    StartedProcess started_;
};

// The bytes that secrets in tests are made of; they appear nowhere else in what the tests print:
// not in the program's words, the watched names, the paths or the times.
inline const std::string kSecretBytes = "\xc2\xa4\xc2\xa6";

// The bytes of secrets in `Text`, and the escapes that would show them, as escapes; empty when
// there are none.
inline std::string ShownBytesOfSecrets(const std::string& Text) {
    std::string found;
    for (const char byte : Text)
        if (kSecretBytes.find(byte) != std::string::npos)
            found += fmt::format("\\x{:02x}", static_cast<unsigned char>(byte));
    for (const char* escape : {"\\u00a4", "\\u00a6", "\\xc2", "\\xa4", "\\xa6"})
        if (Text.find(escape) != std::string::npos)
            found += escape;
    return found;
}

// Blanks, tabs, quotes, empty arguments and text outside ASCII, each to come back as passed.
inline const Strings kArguments{"plain",      "two words", "tab\there", "",        "\"quoted\"",
                                "say \"hi\"", "Mode=a b",  "Zoë",       "-Src:x y"};
inline const Strings kEntries{
    kIdleChild.string(), "plain",          "\"two words\"", "\"tab\there\"", "\"\"",
    "\"\"quoted\"\"",    "\"say \"hi\"\"", "\"Mode=a b\"",  "Zoë",           "\"-Src:x y\""};

// Each line of `Out` cut after its first five fields, those of the match, where a process's report
// goes on with the process's own.
inline std::string MatchFields(const std::string& Out) {
    std::istringstream lines(Out);
    std::string cut;
    for (std::string line; std::getline(lines, line);) {
        std::size_t end = 0;
        for (int field = 0; field < 5 && end != std::string::npos; ++field)
            end = line.find('\t', end + (field > 0 ? 1 : 0));
        cut += line.substr(0, end) + "\n";
    }
    return cut;
}

// `Time` as a report gives it, in UTC to the second.
inline std::string TimeOfDay(std::chrono::system_clock::time_point Time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(Time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

// What a report tells of a process this test started between `Before` and `After`: who started
// it, as whom, what it runs, and when it started its program, in UTC to the millisecond. A start
// time from /proc counts in hundredths of a second, so it may lie up to a second before `Before`.
inline void ExpectProcessFields(const json& Record, std::chrono::system_clock::time_point Before,
                                std::chrono::system_clock::time_point After) {
    EXPECT_EQ(Record["ppid"], getpid());
    EXPECT_EQ(Record["uid"], getuid());
    EXPECT_EQ(Record["user"], getpwuid(getuid())->pw_name);
    EXPECT_EQ(Record["exe"], kIdleChild.string());
    const std::string time = Record["time"];
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
        << time;
    EXPECT_GE(time, TimeOfDay(Before - std::chrono::seconds(1))) << time;
    EXPECT_LE(time.substr(0, 19), TimeOfDay(After)) << time;
}

inline json RecordOf(const json& Records, pid_t Pid) {
    for (const json& record : Records)
        if (record.contains("pid") && record["pid"] == Pid)
            return record;
    return nullptr;
}
