// The command lines of the tests that run programs under mpirun.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

// mpirun's own options for a job of `ranks` ranks; as the superuser it refuses to
// start without the first.
inline std::vector<std::string> launcher(int ranks) {
    std::vector<std::string> arguments;
    if (::geteuid() == 0) {
        arguments.push_back("--allow-run-as-root");
    }
    arguments.insert(arguments.end(), {"--oversubscribe", "-np", std::to_string(ranks)});
    return arguments;
}

inline std::vector<std::string> concat(std::vector<std::string> first,
                                       const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}
