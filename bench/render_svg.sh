#!/usr/bin/env bash
# Renders sampled tilings' SVG pictures with a real renderer, rsvg-convert (Debian's
# librsvg2-bin, see scripts/install-bench-deps.sh), and checks the PNG: its size is
# the SVG's width and height, and it is not blank (the tiles' colours and the black
# borders cover most of it). The pictures: the README's doc/sampled-tiling.svg and
# one that kelvorant-tiles --svg draws now.
#
# usage: bench/render_svg.sh [BUILD_DIR]   (default build/release); the PNGs are kept
# in the folder that KEEP names, when given, to be looked at.
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/..")
build=$(realpath "${1:-build/release}")
work=${KEEP:-$(mktemp -d)}
mkdir -p "$work"
command -v rsvg-convert >/dev/null || {
    echo "render_svg: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
    exit 2
}

"$build/src/programs/tiles/kelvorant-tiles" --turn --mirror --sample 40 --seed 11 --svg "$work/drawn.svg" \
    "$source_dir/examples/tiles/l-trominoes.txt" 6 >/dev/null 2>&1
cp "$source_dir/doc/sampled-tiling.svg" "$work/readme.svg"
for name in readme drawn; do
    rsvg-convert "$work/$name.svg" -o "$work/$name.png"
    python3 - "$work/$name.svg" "$work/$name.png" <<'PYTHON'
"""Checks the PNG that rsvg-convert made of the SVG: its size, and that it is not blank."""
import re
import struct
import sys
import zlib

svg, png = sys.argv[1], sys.argv[2]
width, height = (int(v) for v in re.search(r'<svg[^>]* width="(\d+)" height="(\d+)"',
                                            open(svg).read()).groups())
data = open(png, "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
chunks, at = {}, 8
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    chunks.setdefault(kind, []).append(data[at + 8:at + 8 + length])
    at += 12 + length
png_width, png_height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"][0])
assert (png_width, png_height) == (width, height), ((png_width, png_height), (width, height))
assert depth == 8 and colour == 6 and interlace == 0, "not 8-bit RGBA without interlace"
raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
stride = 4 * png_width
rows, previous, at = [], bytearray(stride), 0
for _ in range(png_height):
    kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
    at += 1 + stride
    for i in range(stride):
        left = line[i - 4] if i >= 4 else 0
        up = previous[i]
        corner = previous[i - 4] if i >= 4 else 0
        if kind == 1:
            line[i] = (line[i] + left) & 255
        elif kind == 2:
            line[i] = (line[i] + up) & 255
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    rows.append(bytes(line))
    previous = line
pixels = [row[i:i + 4] for row in rows for i in range(0, stride, 4)]
opaque = [p for p in pixels if p[3] == 255]
colours = {p for p in opaque}
dark = sum(1 for p in opaque if max(p[:3]) < 64)
print(f"{png}: {png_width} x {png_height}, {len(opaque) / len(pixels):.0%} opaque, "
      f"{len(colours)} colours, {dark / len(pixels):.0%} dark (borders)")
assert len(opaque) > 0.9 * len(pixels), "mostly transparent: blank"
assert len(colours) >= 3, "fewer than three colours: blank"
assert 0.02 < dark / len(pixels) < 0.5, "no borders, or all dark"
PYTHON
done
echo "render_svg: both pictures render at their size and are not blank"
