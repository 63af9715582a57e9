// The files of a kelvorant-tiles or kelvorant-tiles-mpi run: the tile file read into a
// tile set, and every output checked before anything is computed.
#pragma once

#include <string>
#include <vector>

#include "programs/tiles/tiles_arguments.h"

// The whole file into *text; false with the fault (status 1) keeping the system's
// reason: "board.txt: cannot be read (No such file or directory)", "(it is a folder)".
bool readWholeFile(const std::string& path, std::string* text, TilesFault* fault);

// The files the run reads (the tile file, --region's board), which no output may be.
std::vector<std::string> inputsOf(const TilesArguments& arguments);

// The tile set of the arguments' tile file under their flags into *set; false with
// the fault (status 1) naming the file, and the line or the reason the system gives
// ("tiles.txt: cannot be read (Permission denied)", "tiles.txt: line 3: ...").
bool readTileFileSet(const TilesArguments& arguments, TileSet* set, TilesFault* fault);

// The fault "PATH: line N: problem" (or "PATH: problem" for a fault of no line) of the
// tile library's fault, status 1; false.
bool tileFileFault(const std::string& path, const TileFault& tileFault, TilesFault* fault);

// The fault "PATH: cannot be written (REASON)" (status 1), false.
bool outputFault(const std::string& path, const std::string& reason, TilesFault* fault);

// Whether every output the arguments name (OUT.gf, --bfile, --svg, --checkpoint) could
// be written now:
// its folder and name are tried by making the temporary file beside it (removed at
// once), and the tile file is refused as an output before it is read. False with the
// fault that writing it at the end would give (for --checkpoint, a usage error naming
// the flag).
bool outputsWritable(const TilesArguments& arguments, TilesFault* fault);
