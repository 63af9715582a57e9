// The command line of kelvorant-tiles and kelvorant-tiles-mpi as data: the modes, the
// options (the modes each belongs to, its help line and how its value is taken) and
// the two programs (the modes each runs). The parser and the help text read these
// tables and nothing else, so a new option is one row of tilesOptionRows plus its use.
#pragma once

#include <span>
#include <string>

#include "programs/tiles/tiles_arguments.h"

// Where --help shows an option: among the generator's (the system, --list, --sample
// and the flags that shape every tile set) or among the counts'.
enum class HelpSection { generator, counts };

// An option's value into the arguments; false with *problem naming the option.
using TakeValue = bool (*)(const char* value, TilesArguments& arguments, std::string* problem);

// One option. Rows of one name share the value and the take, and differ in their
// modes (disjoint) and their help, as --max-states does, which limits the profile
// states of a system and the frontiers of a count.
struct OptionRow {
    const char* name;   // "--count"
    const char* value;  // as --help shows it ("N"); null: the option takes none
    ModeSet modes;      // the modes that use it; a mode flag's own mode alone
    HelpSection section;
    const char* help;  // the help line; '\n' where the next line of it begins
    TakeValue take;    // null: the option takes no value and sets nothing here
    // The mode the option chooses, for a mode's flag (--count); system: none.
    TilesMode chooses = TilesMode::system;
    // kelvorant-tiles' alone: a program over MPI ranks neither takes nor shows it.
    bool oneProcess = false;
};

// What an argument after the options is.
enum class ArgumentKind { none, tiles, width, length, output };

// One mode: the arguments after the options and what --help shows of it.
struct ModeRow {
    TilesMode mode;
    const char* name;  // "--count", or what the system mode is called
    // The arguments in their order, the first `least` of them required; none ends.
    ArgumentKind arguments[3];
    int least;
    // The refusal of one argument too many, when it says more than their number.
    const char* oneTooMany;
    // The arguments as a fault of their number shows them ("--count N TILES WIDTH");
    // null: not shown.
    const char* form;
    // What follows the program's name in the mode's usage line ("--count N [OPTIONS]
    // TILES WIDTH"), which --help shows in its first lines or under the mode's option.
    const char* usage;
};

// A refusal of an option in a mode that says more than "OPTION does not go with MODE".
struct OptionRefusal {
    const char* name;
    ModeSet modes;  // the modes where this text is the refusal
    const char* text;
};

// A section of --help: the lines before its options and after them.
struct HelpSectionText {
    HelpSection section;
    const char* lead;
    const char* tail;
};

// A program reading this command line.
struct TilesProgram {
    const char* name;
    ModeSet modes;        // the modes it runs
    const char* invoked;  // what comes before the name in its usage lines ("mpirun -np R ")
    ModeSet usageModes;   // the modes of the "Usage:" lines, in the order of tilesModeRows
    const char* about;    // --help's lines after the usage lines
    unsigned sections;    // bit 1 << HelpSection: the sections its --help shows
    // The refusal of a mode the program does not run (after the mode's name), and of
    // a command line without any word (null: the system mode's refusal).
    const char* foreignMode;
    const char* noWords;
    bool overRanks = false;  // runs over MPI ranks: the options of one process are not its
};

// Whether the program takes the option's row (its modes aside).
inline bool programTakes(const TilesProgram& program, const OptionRow& row) {
    return !(row.oneProcess && program.overRanks);
}

std::span<const OptionRow> tilesOptionRows();
std::span<const ModeRow> tilesModeRows();
std::span<const OptionRefusal> tilesOptionRefusals();
std::span<const HelpSectionText> tilesHelpSections();

// The mode's row of tilesModeRows.
const ModeRow& modeRow(TilesMode mode);

// kelvorant-tiles and kelvorant-tiles-mpi.
const TilesProgram& tilesProgram();
const TilesProgram& tilesMpiProgram();
