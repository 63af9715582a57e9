/*
 * Draws a tiling as lines of letters or as an SVG document. Both pictures place cells by row down
 * and column across, and rely on each cell lying inside the strip. The SVG is layered: filled tile
 * shapes first, then the borders between different tiles, found from a grid of cell owners, and
 * last the outer frame.
 */
#include "tiles/pictures.h"

#include <array>
#include <sstream>
#include <vector>

namespace {

constexpr int cellSize = 24;
// Leaves room for the frame, whose stroke of width 2 reaches 1 unit outside the strip.
constexpr int margin = 2;

// Twelve colours that tell apart well side by side, for the tiles of the file in turn.
constexpr std::array<const char*, 12> palette = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2",
                                                 "#59a14f", "#edc948", "#b07aa1", "#ff9da7",
                                                 "#9c755f", "#bab0ac", "#86bcb6", "#d37295"};

// owner[row][column]: the index of the tile covering the cell.
std::vector<std::vector<std::size_t>> owners(const Tiling& tiling) {
    // Cells start at 0, so a cell that no tile covers would count as part of tile 0.
    std::vector<std::vector<std::size_t>> owner(
        static_cast<std::size_t>(tiling.width),
        std::vector<std::size_t>(static_cast<std::size_t>(tiling.length)));
    for (std::size_t t = 0; t < tiling.tiles.size(); ++t) {
        for (const TileCell& c : tiling.tiles[t].cells) {
            owner[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] = t;
        }
    }
    return owner;
}

// The borders between cells of different tiles, as SVG path steps.
std::string tileBorders(const Tiling& tiling) {
    const auto owner = owners(tiling);
    std::ostringstream borders;
    for (int r = 0; r < tiling.width; ++r) {
        for (int c = 0; c < tiling.length; ++c) {
            const auto ru = static_cast<std::size_t>(r), cu = static_cast<std::size_t>(c);
            const int x = margin + c * cellSize, y = margin + r * cellSize;
            // Looking only right and down meets each inner border once; the strip's edge is left
            // to the frame. With different tiles at row 0, columns 0 and 1, x and y are 2 and the
            // step is "M26 2v24".
            if (c + 1 < tiling.length && owner[ru][cu] != owner[ru][cu + 1]) {
                borders << "M" << x + cellSize << " " << y << "v" << cellSize;
            }
            if (r + 1 < tiling.width && owner[ru][cu] != owner[ru + 1][cu]) {
                borders << "M" << x << " " << y + cellSize << "h" << cellSize;
            }
        }
    }
    return borders.str();
}

// A filled shape per tile, coloured by the file's tile it comes from.
void addTileShapes(std::ostringstream& svg, const Tiling& tiling) {
    for (const PlacedTile& tile : tiling.tiles) {
        // Tiles 0 and 12 of the file share a colour, as do two copies of one tile; the borders
        // keep such neighbours apart.
        svg << "<path fill=\"" << palette[tile.tile % palette.size()] << "\" d=\"";
        for (const TileCell& c : tile.cells) {
            // One closed square per cell, z drawing the left side: row 0, column 1 gives "M26
            // 2h24v24h-24z".
            svg << "M" << margin + c.column * cellSize << " " << margin + c.row * cellSize << "h"
                << cellSize << "v" << cellSize << "h-" << cellSize << "z";
        }
        svg << "\"/>\n";
    }
}

}  // namespace

char tileLetter(std::size_t index) {
    const std::size_t k = index % 52;
    // 25 gives z, 26 gives A, 51 gives Z and 52 starts again at a.
    return static_cast<char>(k < 26 ? 'a' + k : 'A' + (k - 26));
}

std::string textPicture(const Tiling& tiling) {
    // A '?' stays wherever no tile covers the cell.
    std::vector<std::string> rows(static_cast<std::size_t>(tiling.width),
                                  std::string(static_cast<std::size_t>(tiling.length), '?'));
    for (std::size_t t = 0; t < tiling.tiles.size(); ++t) {
        for (const TileCell& c : tiling.tiles[t].cells) {
            rows[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] =
                tileLetter(t);
        }
    }
    std::string text;
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

std::string svgPicture(const Tiling& tiling) {
    const int w = tiling.length * cellSize + 2 * margin;
    const int h = tiling.width * cellSize + 2 * margin;
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
        << "\" viewBox=\"0 0 " << w << " " << h << "\">\n";
    addTileShapes(svg, tiling);
    const std::string borders = tileBorders(tiling);
    // A single tile filling the strip has no inner borders, and then no path element is written.
    if (!borders.empty()) {
        svg << "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" d=\"" << borders
            << "\"/>\n";
    }
    svg << "<rect x=\"" << margin << "\" y=\"" << margin << "\" width=\""
        << tiling.length * cellSize << "\" height=\"" << tiling.width * cellSize
        << "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\"/>\n</svg>\n";
    return svg.str();
}
