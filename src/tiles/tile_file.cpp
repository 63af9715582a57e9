#include "tiles/tile_file.h"

#include <charconv>
#include <cstdio>

namespace tiles {

namespace {

std::string_view withoutTrailingBlanks(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

std::string describeCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f)
        return std::string("'") + c + "'";
    char text[32];
    std::snprintf(text, sizeof text, "(byte 0x%02x)", static_cast<unsigned>(byte));
    return text;
}

bool isWeightLine(std::string_view line) {
    return line.substr(0, 6) == "weight" && (line.size() == 6 || line[6] == ' ' || line[6] == '\t');
}

std::int64_t parseWeight(std::string_view line, std::int64_t lineNumber) {
    std::string_view text = line.substr(6);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (text.empty())
        throw TilesError(lineNumber, "'weight' needs an integer after it");
    std::string_view digits = text;
    if (digits.front() == '+' || digits.front() == '-')
        digits.remove_prefix(1);
    const bool allDigits =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!allDigits)
        throw TilesError(lineNumber, "the weight '" + std::string(text) + "' is not an integer");
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc{} || end != digits.data() + digits.size() ||
        magnitude > static_cast<std::uint64_t>(largestWeight))
        throw TilesError(lineNumber, "the weight " + std::string(text) +
                                         " does not fit: weights lie within -2^53..2^53");
    const auto value = static_cast<std::int64_t>(magnitude);
    return text.front() == '-' ? -value : value;
}

// The picture being read: its rows so far and the weight that came before it.
struct PendingTile {
    Tile tile;
    int rows = 0;
    bool open = false;
};

class TileReader {
  public:
    void readLine(std::string_view rawLine, std::int64_t lineNumber) {
        const std::string_view line = withoutTrailingBlanks(rawLine);
        if (!line.empty() && line.front() == ';')
            return;
        if (line.empty()) {
            closePicture();
            return;
        }
        if (isWeightLine(line)) {
            closePicture();
            if (weightLine_ != 0)
                throw TilesError(weightLine_, "the weight has no picture after it");
            weight_ = parseWeight(line, lineNumber);
            weightLine_ = lineNumber;
            return;
        }
        addPictureRow(line, lineNumber);
    }

    std::vector<Tile> finish() {
        closePicture();
        if (weightLine_ != 0)
            throw TilesError(weightLine_, "the weight has no picture after it");
        if (tiles_.empty())
            throw TilesError(0, "the file holds no tile");
        return std::move(tiles_);
    }

  private:
    void addPictureRow(std::string_view line, std::int64_t lineNumber) {
        if (!pending_.open) {
            pending_ = PendingTile{};
            pending_.open = true;
            pending_.tile.line = lineNumber;
            pending_.tile.weight = weight_;
            pending_.tile.weightLine = weightLine_;
            weight_ = 1;
            weightLine_ = 0;
        }
        if (pending_.rows == largestPictureSide)
            throw TilesError(lineNumber, "the picture is more than " +
                                             std::to_string(largestPictureSide) + " rows high");
        if (line.size() > static_cast<std::size_t>(largestPictureSide))
            throw TilesError(lineNumber, "the picture is more than " +
                                             std::to_string(largestPictureSide) + " columns wide");
        for (std::size_t column = 0; column < line.size(); ++column) {
            const char c = line[column];
            if (c == '#')
                pending_.tile.cells.push_back({pending_.rows, static_cast<int>(column)});
            else if (c != '.')
                throw TilesError(lineNumber, "bad character " + describeCharacter(c) +
                                                 " in a picture (only '#' and '.' draw a tile)");
        }
        ++pending_.rows;
    }

    void closePicture() {
        if (!pending_.open)
            return;
        pending_.open = false;
        if (pending_.tile.cells.empty())
            throw TilesError(pending_.tile.line, "the picture has no cell");
        tiles_.push_back(std::move(pending_.tile));
    }

    std::vector<Tile> tiles_;
    PendingTile pending_;
    std::int64_t weight_ = 1;      // for the next picture
    std::int64_t weightLine_ = 0;  // the line of its weight; 0 when none was given
};

}  // namespace

std::vector<Tile> readTiles(std::string_view text) {
    TileReader reader;
    std::int64_t lineNumber = 1;
    if (text.starts_with("\xEF\xBB\xBF"))  // the byte-order mark some editors write
        text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        reader.readLine(text.substr(0, end), lineNumber);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
        ++lineNumber;
    }
    return reader.finish();
}

}  // namespace tiles
