/*
 * Turns a command line into option codes with their values, in one getopt_long pass over a single
 * table. Reading ends at the first argument. A word that cannot be read ends the recording but not
 * the scan, which goes on to learn whether a count mode was asked for. The pass works through
 * getopt's global variables, so two calls must not overlap.
 */
#include "programs/tiles_options.h"

#include <getopt.h>

#include <algorithm>

namespace {

// getopt_long finds the end of the table by the row of nulls, so new options go above it. As the
// flag pointers are null, it returns a row's last field, the code that is stored.
const option tilesOptions[] = {{"turn", no_argument, nullptr, turnOption},
                               {"mirror", no_argument, nullptr, mirrorOption},
                               {"cylinder", no_argument, nullptr, cylinderOption},
                               {"list", no_argument, nullptr, listOption},
                               {"sample", required_argument, nullptr, sampleOption},
                               {"seed", required_argument, nullptr, seedOption},
                               {"svg", required_argument, nullptr, svgOption},
                               {"max-states", required_argument, nullptr, maxStatesOption},
                               {"help", no_argument, nullptr, helpOption},
                               {"version", no_argument, nullptr, versionOption},
                               {"count", required_argument, nullptr, countOption},
                               {"squares", required_argument, nullptr, squaresOption},
                               {"table", required_argument, nullptr, tableOption},
                               {"growth", no_argument, nullptr, growthOption},
                               {"entropy", required_argument, nullptr, entropyOption},
                               {"bfile", required_argument, nullptr, bfileOption},
                               {"threads", required_argument, nullptr, threadsOption},
                               {"from", required_argument, nullptr, fromOption},
                               {"max-memory", required_argument, nullptr, maxMemoryOption},
                               {"checkpoint", required_argument, nullptr, checkpointOption},
                               {"checkpoint-every", required_argument, nullptr,
                                checkpointEveryOption},
                               {nullptr, 0, nullptr, 0}};

bool isCountModeOption(int code) {
    return code == countOption || code == squaresOption || code == tableOption ||
           code == growthOption || code == entropyOption;
}

}  // namespace

bool isInformationOption(int code) {
    return code == helpOption || code == versionOption;
}

OptionWords readOptionWords(int argc, char** argv) {
    OptionWords words;
    opterr = 0;
    optind = 0;  // getopt_long starts afresh
    bool countOptionSeen = false;
    int word = 1;  // the word getopt_long reads next
    int code = 0;
    while ((code = getopt_long(argc, argv, "+", tilesOptions, nullptr)) != -1) {
        if (code == '?' || code == ':') {
            // The first unreadable word is the one kept; optind has already moved on, hence the
            // index saved before the call.
            words.unread = words.unread != nullptr ? words.unread : argv[word];
            // Thanks to this a closing --count without its value still counts as asking for a
            // count mode.
            code = optopt;  // a known option missing its value, else 0
        } else if (words.unread == nullptr) {
            words.options.push_back({code, optarg, argv[word]});
        }
        countOptionSeen = countOptionSeen || isCountModeOption(code);
        // With --count 12 --mirror t, word 1 is read and optind becomes 3, the index of --mirror.
        // The leading + keeps getopt_long from reordering argv, so these indexes hold.
        word = optind;
    }
    words.firstArgument = optind;
    words.countMode = countOptionSeen &&
                      std::none_of(words.options.begin(), words.options.end(),
                                   [](const ReadOption& o) { return isInformationOption(o.code); });
    return words;
}
