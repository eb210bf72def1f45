// SPDX-License-Identifier: MIT
// A process's report tells its control group and the container that the group names, read from
// the process as it runs.
#include "ContainerGroup.h"
#include "WatchLineRun.h"

#include "sources/Containers.h"

#include <fmt/format.h>

namespace {

const std::string kId = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(WatchLineCgroup, TheContainerIsTheInnermostThatAGroupNames) {
    const std::string upper = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
    const std::string other = std::string(63, 'e') + "f";
    const struct {
        std::string path;
        std::optional<std::string> container;
    } cases[] = {
        {"/system.slice/docker-" + kId + ".scope", kId},
        {"/docker/" + kId, kId},
        {"/machine.slice/libpod-" + kId + ".scope", kId},
        {"/machine.slice/libpod-" + kId + ".scope/container", kId},
        {"/user.slice/user-1000.slice/user@1000.service/user.slice/libpod-" + kId + ".scope", kId},
        {"/machine.slice/libpod-conmon-" + kId + ".scope", kId},
        {"/kubepods.slice/kubepods-burstable.slice/"
         "kubepods-burstable-pod3f1e5c1a_8c1d_4b7a_9a0e_2f6d1c0b9e7d.slice/crio-" +
             kId + ".scope",
         kId},
        {"/kubepods.slice/kubepods-besteffort.slice/kubepods-besteffort-pod1.slice/"
         "cri-containerd-" +
             kId + ".scope",
         kId},
        {"/kubepods/burstable/pod3f1e5c1a-8c1d-4b7a-9a0e-2f6d1c0b9e7d/" + kId, kId},
        {"/system.slice/containerd.service/kubepods-besteffort-pod1.slice:cri-containerd:" + kId,
         kId},
        {"/docker/" + upper, kId},
        // a container in a container: the inner one
        {"/docker/" + other + "/docker/" + kId, kId},
        {"/docker/" + other + "/init.scope", other},
        // no container
        {"/", std::nullopt},
        {"", std::nullopt},
        {"/user.slice/user-1000.slice/session-3.scope", std::nullopt},
        {"/system.slice/ssh.service", std::nullopt},
        // digits that are not an ID: too few, too many, or inside a longer word
        {"/docker/" + kId.substr(1), std::nullopt},
        {"/docker/" + kId + "0", std::nullopt},
        {"/docker/x" + kId, std::nullopt},
        {"/docker/" + kId + "g", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainerId(c.path), c.container) << c.path;
}

// The path of the process's group in the unified hierarchy, from its cgroup file.
std::string UnifiedGroupOf(pid_t Pid) {
    std::ifstream file(fmt::format("/proc/{}/cgroup", Pid));
    for (std::string line; std::getline(file, line);)
        if (line.starts_with("0::"))
            return line.substr(3);
    return {};
}

TEST(WatchLineCgroup, AReportTellsTheProcesssGroupInEveryFormat) {
    IdleChild child({"Mode=1"});
    ASSERT_GT(child.Pid(), 0);
    const std::string group = UnifiedGroupOf(child.Pid());
    if (group.empty())
        GTEST_SKIP() << "no unified control group hierarchy here";
    const std::string pid = std::to_string(child.Pid());
    const json records = RunJson({"--pid", pid});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["cgroup"], group);
    EXPECT_EQ(records[0]["container"], ContainerId(group) ? json(*ContainerId(group)) : json());
    const ProcessResult table = RunProcess(kWatchLine, {"--pid", pid});
    EXPECT_NE(table.out.find("\ncgroup    " + group + "\n"), std::string::npos) << table.out;
}

TEST(WatchLineCgroup, AProcessInAContainersGroupIsReportedWithItsId) {
    const ContainerGroup group(kId);
    {
        IdleChild child({"Mode=1"});
        ASSERT_GT(child.Pid(), 0);
        if (!group.Take(child.Pid()))
            GTEST_SKIP() << "a control group cannot be made here (it takes root and cgroup2)";
        const std::string pid = std::to_string(child.Pid());
        const json records = RunJson({"--pid", pid});
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]["cgroup"], "/docker-" + kId + ".scope");
        EXPECT_EQ(records[0]["container"], kId);
        // the match line ends with the container, and leaves the group's path to the others
        const ProcessResult matches = RunProcess(kWatchLine, {"-o", "--pid", pid});
        EXPECT_TRUE(matches.out.ends_with("\t" + kId + "\n")) << matches.out;
        EXPECT_EQ(matches.out.find("docker-"), std::string::npos) << matches.out;
        const ProcessResult table = RunProcess(kWatchLine, {"--pid", pid});
        EXPECT_NE(table.out.find("\ncontainer " + kId + "\n"), std::string::npos) << table.out;
        child.End();
    }
}

} // namespace
