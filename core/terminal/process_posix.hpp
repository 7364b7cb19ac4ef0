// What Linux tells of a process in /proc/PID/stat, for the job control of
// the POSIX terminal layer and of the menu: its state, parent and group.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace zedul::posix {

struct ProcessStat {
    char state;    // 'R', 'S', 'T' (stopped), 'Z' (ended, not yet reaped) ...
    pid_t parent;
    pid_t group;
};

inline std::optional<ProcessStat> process_stat(const char* pid)
{
    char path[300];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) {
        return std::nullopt;
    }
    char buffer[512];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // "pid (name) state ppid pgrp ...": the name may hold anything but ends at the last ')'.
    const char* name_end = std::strrchr(buffer, ')');
    char state = 0;
    int parent = 0;
    int group = 0;
    if (!name_end || std::sscanf(name_end + 1, " %c %d %d", &state, &parent, &group) != 3) {
        return std::nullopt;
    }
    return ProcessStat{state, parent, group};
}

inline std::optional<ProcessStat> process_stat(pid_t pid)
{
    char name[24];
    std::snprintf(name, sizeof name, "%d", static_cast<int>(pid));
    return process_stat(name);
}

}  // namespace zedul::posix
