/*
 * Parses the text of a tile file into weighted cell lists, line by line, and supplies the two
 * functions that fill a fault and return false. Each line is trimmed and then skipped, taken as
 * the end of a picture, read as a weight or added as a row to the picture in progress. The
 * reader's state carries the open picture and a weight waiting for the next one, so a picture is
 * checked and stored only once something closes it. The first fault ends the reading, and the
 * caller's tiles are replaced only after the whole text has passed.
 */
#include "tiles/tile_file.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace {

std::string_view withoutTrailingBlanks(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

std::string describeCharacter(char c) {
    // Through unsigned char, so that a byte such as 0xc3 prints as 0xc3 and is not sign-extended
    // where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f) {
        return std::string("'") + c + "'";
    }
    char text[32];
    std::snprintf(text, sizeof text, "(byte 0x%02x)", static_cast<unsigned>(byte));
    return text;
}

// The character after the word must be a blank or nothing: "weights 3" is taken as a picture row
// and fails there on its 'w'.
bool isWeightLine(std::string_view line) {
    return line.substr(0, 6) == "weight" && (line.size() == 6 || line[6] == ' ' || line[6] == '\t');
}

// The weight of a "weight K" line into `weight`; false with *fault.
bool parseWeight(std::string_view line, std::int64_t lineNumber, std::int64_t& weight,
                 TileFault* fault) {
    std::string_view text = line.substr(6);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return tileFault(fault, lineNumber, "'weight' needs an integer after it");
    }
    std::string_view digits = text;
    if (digits.front() == '+' || digits.front() == '-') {
        digits.remove_prefix(1);
    }
    // Refuses a lone sign, a second sign as in "+-5", and anything after the digits, as in "3 4".
    const bool allDigits =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!allDigits) {
        return tileFault(fault, lineNumber,
                         "the weight '" + std::string(text) + "' is not an integer");
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // Digits too long for 64 bits set error and leave magnitude at 0, so the range test alone
    // would let them pass. 9007199254740992 is accepted, 9007199254740993 is not.
    if (error != std::errc{} || end != digits.data() + digits.size() ||
        magnitude > static_cast<std::uint64_t>(largestWeight)) {
        return tileFault(
            fault, lineNumber,
            "the weight " + std::string(text) + " does not fit: weights lie within -2^53..2^53");
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    weight = text.front() == '-' ? -value : value;
    return true;
}

// The picture being read: its rows so far and the weight that came before it.
struct PendingTile {
    Tile tile;
    int rows = 0;
    bool open = false;
};

// The reader's state between lines.
struct TileReader {
    std::vector<Tile> tiles;
    PendingTile pending;
    std::int64_t weight = 1;      // for the next picture
    std::int64_t weightLine = 0;  // the line of its weight; 0 when none was given
};

// With no picture open this does nothing, so repeated blank lines are harmless. A picture drawn
// only with '.' is a fault, reported at its first row.
bool closePicture(TileReader& reader, TileFault* fault) {
    if (!reader.pending.open) {
        return true;
    }
    reader.pending.open = false;
    if (reader.pending.tile.cells.empty()) {
        return tileFault(fault, reader.pending.tile.line, "the picture has no cell");
    }
    reader.tiles.push_back(std::move(reader.pending.tile));
    return true;
}

void openPicture(TileReader& reader, std::int64_t lineNumber) {
    reader.pending = PendingTile{};
    reader.pending.open = true;
    reader.pending.tile.line = lineNumber;
    // The waiting weight moves into this picture and the reader returns to the default, so one
    // weight line serves one picture.
    reader.pending.tile.weight = reader.weight;
    reader.pending.tile.weightLine = reader.weightLine;
    reader.weight = 1;
    reader.weightLine = 0;
}

bool addPictureRow(TileReader& reader, std::string_view line, std::int64_t lineNumber,
                   TileFault* fault) {
    if (!reader.pending.open) {
        openPicture(reader, lineNumber);
    }
    PendingTile& pending = reader.pending;
    const std::string side = std::to_string(largestPictureSide);
    // rows counts the rows already read: the 64th row arrives with 63 and passes, the 65th finds
    // 64 and fails.
    if (pending.rows == largestPictureSide) {
        return tileFault(fault, lineNumber, "the picture is more than " + side + " rows high");
    }
    if (line.size() > static_cast<std::size_t>(largestPictureSide)) {
        return tileFault(fault, lineNumber, "the picture is more than " + side + " columns wide");
    }
    for (std::size_t column = 0; column < line.size(); ++column) {
        const char c = line[column];
        if (c == '#') {
            pending.tile.cells.push_back({pending.rows, static_cast<int>(column)});
        } else if (c != '.') {
            return tileFault(fault, lineNumber,
                             "bad character " + describeCharacter(c) +
                                 " in a picture (only '#' and '.' draw a tile)");
        }
    }
    // Rows without a '#' count too, so cells keep their offset from the picture's top-left corner.
    ++pending.rows;
    return true;
}

bool readWeightLine(TileReader& reader, std::string_view line, std::int64_t lineNumber,
                    TileFault* fault) {
    // A weight line also ends the picture above it, with no blank line needed. Closing comes
    // first, so that picture keeps the weight it took when it opened.
    if (!closePicture(reader, fault)) {
        return false;
    }
    // Still set only if no picture has used the previous weight; the fault names that earlier
    // line.
    if (reader.weightLine != 0) {
        return tileFault(fault, reader.weightLine, "the weight has no picture after it");
    }
    if (!parseWeight(line, lineNumber, reader.weight, fault)) {
        return false;
    }
    reader.weightLine = lineNumber;
    return true;
}

bool readLine(TileReader& reader, std::string_view rawLine, std::int64_t lineNumber,
              TileFault* fault) {
    const std::string_view line = withoutTrailingBlanks(rawLine);
    // Tested before the blank line, and without closing anything: a comment between two rows
    // leaves them in the same picture.
    if (!line.empty() && line.front() == ';') {
        return true;
    }
    if (line.empty()) {
        return closePicture(reader, fault);
    }
    if (isWeightLine(line)) {
        return readWeightLine(reader, line, lineNumber, fault);
    }
    return addPictureRow(reader, line, lineNumber, fault);
}

bool finishReading(TileReader& reader, TileFault* fault) {
    // The last picture may end with the text, without a blank line after it.
    if (!closePicture(reader, fault)) {
        return false;
    }
    if (reader.weightLine != 0) {
        return tileFault(fault, reader.weightLine, "the weight has no picture after it");
    }
    if (reader.tiles.empty()) {
        return tileFault(fault, 0, "the file holds no tile");
    }
    return true;
}

}  // namespace

bool tileFault(TileFault* fault, std::int64_t line, std::string problem) {
    if (fault != nullptr) {
        fault->line = line;
        fault->problem = std::move(problem);
        fault->stopped = false;
    }
    return false;
}

bool tileStopped(TileFault* fault) {
    // This clears stopped, so the flag has to be set after it.
    tileFault(fault, 0, "stopped");
    if (fault != nullptr) {
        fault->stopped = true;
    }
    return false;
}

bool readTiles(std::string_view text, std::vector<Tile>& tiles, TileFault* fault) {
    TileReader reader;
    std::int64_t lineNumber = 1;
    if (text.starts_with("\xEF\xBB\xBF")) {  // the byte-order mark some editors write
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (!readLine(reader, text.substr(0, end), lineNumber, fault)) {
            return false;
        }
        // A last line without a newline has just been read whole; end + 1 would wrap to 0 and the
        // loop would never finish.
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
        ++lineNumber;
    }
    if (!finishReading(reader, fault)) {
        return false;
    }
    tiles = std::move(reader.tiles);
    return true;
}
