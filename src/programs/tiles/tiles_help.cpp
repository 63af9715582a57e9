/*
 * Builds the --help and --version texts from the shared option tables, filtered by what a program
 * supports. The help begins with the usage lines and the program's description, then takes each
 * section in table order with its lead, its options and its tail.
 */
#include "programs/tiles/tiles_help.h"

#ifndef KELVORANT_VERSION
#error "KELVORANT_VERSION is set by the build from the project's version"
#endif

namespace {

// The column where an option's help begins.
constexpr std::size_t helpColumn = 20;

std::string usageLines(const TilesProgram& program) {
    std::string text;
    for (const ModeRow& mode : tilesModeRows()) {
        if ((program.usageModes & modeBit(mode.mode)) != 0) {
            // The seven blanks match the length of "Usage: ", so the later lines align under the
            // first.
            text += text.empty() ? "Usage: " : "       ";
            text += std::string(program.invoked) + program.name + " " + mode.usage + "\n";
        }
    }
    return text;
}

// "  --count N         a(n) of ...", its further lines under the first, and for a
// count's mode its usage line.
std::string optionLines(const OptionRow& row, const TilesProgram& program) {
    std::string spelled = std::string("  ") + row.name;
    spelled += row.value != nullptr ? std::string(" ") + row.value : "";
    // "  --count N" has 11 characters and gets 9 blanks. From 19 characters on, two blanks follow
    // and the help starts further right.
    spelled += std::string(spelled.size() + 2 > helpColumn ? 2 : helpColumn - spelled.size(), ' ');
    const std::string indent(helpColumn, ' ');
    std::string text = spelled;
    for (const char* c = row.help; *c != '\0'; ++c) {
        text += *c;
        text += *c == '\n' ? indent : "";
    }
    text += "\n";
    if (row.section == HelpSection::counts && row.chooses != TilesMode::system) {
        text += indent + program.name + " " + modeRow(row.chooses).usage + "\n";
    }
    return text;
}

}  // namespace

std::string tilesHelpText(const TilesProgram& program) {
    std::string text = usageLines(program) + program.about;
    for (const HelpSectionText& section : tilesHelpSections()) {
        // Each section owns the bit at its enum value, so reordering the enum changes what a
        // stored mask means.
        if ((program.sections & (1u << static_cast<int>(section.section))) == 0) {
            continue;
        }
        text += section.lead;
        for (const OptionRow& row : tilesOptionRows()) {
            // An option must belong to this section, share a mode with the program and be accepted
            // by programTakes.
            if (row.section == section.section && (row.modes & program.modes) != 0 &&
                programTakes(program, row)) {
                text += optionLines(row, program);
            }
        }
        text += section.tail;
    }
    return text;
}

std::string tilesVersionText(const TilesProgram& program) {
    return std::string(program.name) + " " + KELVORANT_VERSION + "\n";
}
