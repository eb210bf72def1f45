// SPDX-License-Identifier: MIT
#pragma once

// The container a process runs in, as its control group names it.

#include <optional>
#include <string>
#include <string_view>

// The ID of the innermost container that the control group path `Path` names, in lower case. The
// engines put a container's 64 hexadecimal digits in its group's name: Docker
// (`docker-ID.scope`, `/docker/ID`), Podman (`libpod-ID.scope`), CRI-O (`crio-ID.scope`),
// containerd (`cri-containerd-ID.scope`), and Kubernetes below a `kubepods` group
// (`.../podUID/ID`). A name holds an ID where 64 such digits stand between the name's ends, a `-`,
// a `.` or a `:`.
std::optional<std::string> ContainerId(std::string_view Path);
