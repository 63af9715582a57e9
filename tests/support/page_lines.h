// The lines a page of the documentation shows after a command, for the tests that
// compare them with what the command prints.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// The indented lines the page shows after "    $ command", without their indent; a
// page without the command fails the test.
inline std::string linesShownAfter(const std::string& page, const std::string& command) {
    const std::size_t at = page.find("    $ " + command + "\n");
    EXPECT_NE(at, std::string::npos) << command;
    if (at == std::string::npos) {
        return "";
    }
    std::istringstream rest(page.substr(page.find('\n', at) + 1));
    std::string shown;
    for (std::string line; std::getline(rest, line) && line.starts_with("    ");) {
        shown += line.substr(4) + "\n";
    }
    return shown;
}
