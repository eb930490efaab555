#!/usr/bin/env python3
"""Makes the board's on-screen-display font: src/engine/FontGlyphs.inc.

The board draws 128 glyphs of 12 x 18 pixels: rows 0 and 17 blank, capitals and digits on
rows 3 to 14, descenders down to row 16, bit 11 the leftmost pixel. Letters, digits and
punctuation come from the public-domain misc-fixed bold 9x18 font (tools/FONT_SOURCE.md),
fitted to that cell; the symbols at codes 0 to 31 and the arrows at 123 to 126 are drawn
here; the capital A and the warning triangle are the board's own and are kept exactly.

Needs the Debian packages xfonts-base and pcf2bdf; the build does not, because the result
is committed. Run from anywhere:

    tools/make_font_table.py             # rewrite src/engine/FontGlyphs.inc
    tools/make_font_table.py --check     # fail when the committed file differs
    tools/make_font_table.py --preview x.pgm   # also write a picture of the 128 glyphs
"""

import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

WIDTH = 12
HEIGHT = 18
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(REPO, "src", "engine", "FontGlyphs.inc")
FONT = "/usr/share/fonts/X11/misc/9x18B.pcf.gz"

# The board's own glyphs, kept row for row.
PINNED = {
    65: "&H000,&H000,&H000,&H060,&H060,&H0F0,&H0F0,&H198,&H198,&H198,&H3FC,&H30C,&H606,&H606,&H606,&H000,&H000,&H000",
    127: "&H000,&H000,&H060,&H060,&H090,&H090,&H168,&H168,&H264,&H264,&H462,&H402,&H861,&H801,&HFFF,&H000,&H000,&H000",
}

# ----------------------------------------------------------------------------------------
# Source font


def load_bdf(pcf_gz):
    """Glyphs of a PCF font by code point: 18 rows of 9 bits each, bit 0 the rightmost pixel."""
    if not os.path.exists(pcf_gz) or not shutil.which("pcf2bdf"):
        raise SystemExit(f"needs {pcf_gz} and pcf2bdf: apt-get install xfonts-base pcf2bdf")
    with tempfile.TemporaryDirectory() as tmp:
        pcf = os.path.join(tmp, "font.pcf")
        bdf = os.path.join(tmp, "font.bdf")
        with gzip.open(pcf_gz, "rb") as src, open(pcf, "wb") as dst:
            dst.write(src.read())
        subprocess.run(["pcf2bdf", "-o", bdf, pcf], check=True)
        with open(bdf, encoding="latin-1") as f:
            lines = f.read().splitlines()
    glyphs = {}
    code = None
    bbx = None
    bitmap = None
    for line in lines:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "ENCODING":
            code = int(parts[1])
        elif parts[0] == "BBX":
            bbx = [int(p) for p in parts[1:5]]
        elif parts[0] == "BITMAP":
            bitmap = []
        elif parts[0] == "ENDCHAR":
            width, height, xoff, yoff = bbx
            if (width, height, xoff, yoff) != (9, 18, 0, -4):
                raise SystemExit(f"unexpected cell {bbx} for code {code}")
            glyphs[code] = [row >> 7 for row in bitmap]  # 16-bit padded rows -> 9 bits
            bitmap = None
        elif bitmap is not None:
            bitmap.append(int(parts[0], 16))
    return glyphs


# ----------------------------------------------------------------------------------------
# Fitting a 9 x 18 glyph into the 12 x 18 cell
#
# The source has capitals on rows 4 to 13 (ten rows), the x-height from row 7, descenders on
# rows 14 to 16 and one-pixel horizontal strokes with two-pixel vertical ones. The cell wants
# capitals on rows 3 to 14 (twelve rows) and descenders on rows 15 and 16. So each glyph
# gains one row above the x-height and one within it, loses one descender row, and gains one
# column. Which row or column is doubled is chosen per glyph where it thickens no stroke.


def pixel(rows, r, c, width):
    if r < 0 or r >= len(rows) or c < 0 or c >= width:
        return 0
    return (rows[r] >> (width - 1 - c)) & 1


def row_cost(rows, r, width):
    """Pixels that doubling row r would turn into a thicker horizontal stroke."""
    return sum(
        1
        for c in range(width)
        if pixel(rows, r, c, width) and not (pixel(rows, r - 1, c, width) and pixel(rows, r + 1, c, width))
    )


def column_cost(rows, c, width):
    """Pixels that doubling column c would turn into a thicker vertical stroke."""
    return sum(
        1
        for r in range(len(rows))
        if pixel(rows, r, c, width) and not (pixel(rows, r, c - 1, width) and pixel(rows, r, c + 1, width))
    )


def pick(candidates, cost, centre):
    return min(candidates, key=lambda k: (cost(k), abs(k - centre), k))


def fit(source, capital=False):
    rows = list(source)
    width = 9
    if rows[0] or rows[1] or rows[17]:
        raise SystemExit("source glyph uses rows the cell cannot hold")

    # Vertical: rows 2-3 move up one, 4-6 become four rows, 7-13 become eight, 14-16 two.
    upper = pick(range(4, 7), lambda r: row_cost(rows, r, width), 5)
    out = [0, rows[2], rows[3]]
    for r in range(4, 7):
        out += [rows[r]] * (2 if r == upper else 1)
    if capital and rows[14]:
        # A capital's tail (the Q) stays on the capitals' rows: 7-14 keep their height.
        out += rows[7:17]
    else:
        lower = pick(range(7, 14), lambda r: row_cost(rows, r, width), 10)
        for r in range(7, 14):
            out += [rows[r]] * (2 if r == lower else 1)

        def descender_loss(r):
            # Dropping a row that repeats a neighbour loses nothing of the shape.
            return 0 if rows[r] == rows[r - 1] or (r < 16 and rows[r] == rows[r + 1]) else 1

        drop = min(range(14, 17), key=lambda r: (descender_loss(r), abs(r - 15), r))
        out += [rows[r] for r in range(14, 17) if r != drop]
    out.append(0)
    assert len(out) == HEIGHT

    # Horizontal: double one column, then place source column 0 at cell column 1.
    col = pick(range(1, 8), lambda c: column_cost(out, c, width), 4)
    cells = []
    for value in out:
        bits = [pixel([value], 0, c, width) for c in range(width)]
        bits = bits[: col + 1] + [bits[col]] + bits[col + 1 :]
        bits = [0] + bits + [0] * (WIDTH - 1 - len(bits))
        cells.append(int("".join(map(str, bits)), 2))
    return cells


# ----------------------------------------------------------------------------------------
# Symbols drawn for the board: '#' is a set pixel. Rows 3 to 14 unless noted.


def art(lines, top=3):
    rows = [0] * HEIGHT
    for i, line in enumerate(lines):
        if len(line) != WIDTH or set(line) - set(".#"):
            raise SystemExit(f"bad art row {line!r}")
        rows[top + i] = int(line.replace("#", "1").replace(".", "0"), 2)
    return rows


def wide_art(lines, top=3):
    """A symbol two cells wide: returns the left and the right half."""
    left = [line[:WIDTH] for line in lines]
    right = [line[WIDTH:] for line in lines]
    if any(len(line) != 2 * WIDTH for line in lines):
        raise SystemExit("wide art rows must be 24 pixels")
    return art(left, top), art(right, top)


def mirror_horizontal(rows):
    return [int(format(r, "012b")[::-1], 2) for r in rows]


def mirror_vertical(rows, top=3, bottom=14):
    out = list(rows)
    for r in range(top, bottom + 1):
        out[r] = rows[top + bottom - r]
    return out


BATTERY = [
    "........................",
    ".###################....",
    ".#.................#....",
    ".#.##.##.##.##.....###..",
    ".#.##.##.##.##.....#.#..",
    ".#.##.##.##.##.....#.#..",
    ".#.##.##.##.##.....#.#..",
    ".#.##.##.##.##.....###..",
    ".#.................#....",
    ".###################....",
    "........................",
    "........................",
]

MONITOR = [
    "..####################..",
    "..#..................#..",
    "..#.################.#..",
    "..#.################.#..",
    "..#.################.#..",
    "..#.################.#..",
    "..#.################.#..",
    "..#..................#..",
    "..####################..",
    "..........####..........",
    "........########........",
    "........########........",
]

CAMERA = [
    "........................",
    "...####.####............",
    "..#....#....#...........",
    "..#....#....#...........",
    "...####.####............",
    ".###############.....##.",
    ".#.............#...####.",
    ".#.............#.######.",
    ".#.............#.######.",
    ".#.............#...####.",
    ".###############.....##.",
    "........................",
]

LEVEL = [
    "......................#.",
    "....................###.",
    "..................#####.",
    "................#######.",
    "..............#########.",
    "............###########.",
    "..........#############.",
    "........###############.",
    "......#################.",
    "....###################.",
    "..#####################.",
    "........................",
]

SINGLES = {
    8: [  # sun: brightness
        ".....##.....",
        ".#...##...#.",
        "..#......#..",
        "....####....",
        "...######...",
        "##.######.##",
        "##.######.##",
        "...######...",
        "....####....",
        "..#......#..",
        ".#...##...#.",
        ".....##.....",
    ],
    9: [  # contrast: half-filled circle
        "....####....",
        "..###..##...",
        ".####....#..",
        ".####....#..",
        "#####.....#.",
        "#####.....#.",
        "#####.....#.",
        "#####.....#.",
        ".####....#..",
        ".####....#..",
        "..###..##...",
        "....####....",
    ],
    10: [  # check mark
        "............",
        "..........##",
        ".........##.",
        ".........##.",
        "........##..",
        "........##..",
        ".##....##...",
        "..##...##...",
        "...##.##....",
        "....####....",
        ".....##.....",
        "............",
    ],
    11: [  # cross
        "............",
        "............",
        ".##......##.",
        "..##....##..",
        "...##..##...",
        "....####....",
        "....####....",
        "...##..##...",
        "..##....##..",
        ".##......##.",
        "............",
        "............",
    ],
    12: [  # degree
        "....###.....",
        "...##.##....",
        "...#...#....",
        "...##.##....",
        "....###.....",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
    ],
    13: [  # plus-minus
        "............",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        "..########..",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        "............",
        "..########..",
        "............",
        "............",
    ],
    14: [  # filled square
        "............",
        "............",
        "..########..",
        "..########..",
        "..########..",
        "..########..",
        "..########..",
        "..########..",
        "..########..",
        "..########..",
        "............",
        "............",
    ],
    15: [  # empty square
        "............",
        "............",
        "..########..",
        "..##....##..",
        "..##....##..",
        "..##....##..",
        "..##....##..",
        "..##....##..",
        "..##....##..",
        "..########..",
        "............",
        "............",
    ],
    16: [  # filled circle
        "............",
        "............",
        "....####....",
        "..########..",
        "..########..",
        ".##########.",
        ".##########.",
        "..########..",
        "..########..",
        "....####....",
        "............",
        "............",
    ],
    17: [  # empty circle
        "............",
        "............",
        "....####....",
        "..##....##..",
        "..#......#..",
        ".##......##.",
        ".##......##.",
        "..#......#..",
        "..##....##..",
        "....####....",
        "............",
        "............",
    ],
    27: [  # padlock
        "....####....",
        "...##..##...",
        "..##....##..",
        "..##....##..",
        "..##....##..",
        ".##########.",
        ".##########.",
        ".####..####.",
        ".####..####.",
        ".#####.####.",
        ".##########.",
        ".##########.",
    ],
    28: [  # power
        ".....##.....",
        ".....##.....",
        "..##.##.##..",
        ".##..##..##.",
        "##...##...##",
        "##........##",
        "##........##",
        "##........##",
        ".##......##.",
        "..##....##..",
        "...######...",
        "............",
    ],
    29: [  # hourglass
        ".##########.",
        "..#......#..",
        "..#......#..",
        "...#....#...",
        "....#..#....",
        ".....##.....",
        ".....##.....",
        "....#..#....",
        "...#.##.#...",
        "..#.####.#..",
        "..########..",
        ".##########.",
    ],
    30: [  # lamp: backlight
        "....####....",
        "...#....#...",
        "..#......#..",
        "..#......#..",
        "..#......#..",
        "...#....#...",
        "....#..#....",
        "....####....",
        "....####....",
        "....####....",
        ".....##.....",
        "............",
    ],
    31: [  # clock: time
        "....####....",
        "..##....##..",
        ".#...##...#.",
        ".#...##...#.",
        "#....##....#",
        "#....#####.#",
        "#....#####.#",
        "#..........#",
        ".#........#.",
        ".#........#.",
        "..##....##..",
        "....####....",
    ],
}

LEFT_ARROW = [
    "............",
    ".....#......",
    "....##......",
    "...###......",
    "..####......",
    ".##########.",
    ".##########.",
    "..####......",
    "...###......",
    "....##......",
    ".....#......",
    "............",
]

UP_ARROW = [
    ".....##.....",
    "....####....",
    "...######...",
    "..########..",
    ".##########.",
    ".....##.....",
    ".....##.....",
    ".....##.....",
    ".....##.....",
    ".....##.....",
    ".....##.....",
    ".....##.....",
]

LEVEL_TOP, LEVEL_BOTTOM = 5, 12


def level_segment(quarters):
    """One cell of a bar graph: top and bottom edges, filled from the left in quarters."""
    rows = [0] * HEIGHT
    rows[LEVEL_TOP] = rows[LEVEL_BOTTOM] = 0xFFF
    fill = (0xFFF << (WIDTH - 3 * quarters)) & 0xFFF if quarters else 0
    for r in range(LEVEL_TOP + 1, LEVEL_BOTTOM):
        rows[r] = fill
    return rows


def triangle(direction):
    """Solid pointer triangles on rows 4 to 13."""
    # Right-pointing: rows 4..13, widening to the middle.
    right = [
        "..##........",
        "..####......",
        "..######....",
        "..########..",
        "..#########.",
        "..#########.",
        "..########..",
        "..######....",
        "..####......",
        "..##........",
    ]
    up = [
        ".....##.....",
        ".....##.....",
        "....####....",
        "....####....",
        "...######...",
        "...######...",
        "..########..",
        "..########..",
        ".##########.",
        ".##########.",
    ]
    if direction in ("left", "right"):
        rows = art(right, 4)
        return mirror_horizontal(rows) if direction == "left" else rows
    rows = art(up, 4)
    return mirror_vertical(rows, 4, 13) if direction == "down" else rows


# ----------------------------------------------------------------------------------------


def glyph_rows():
    source = load_bdf(FONT)
    glyphs = {}
    names = {}

    for code, (name, drawing) in {0: ("battery", BATTERY), 2: ("display", MONITOR),
                                  4: ("video camera", CAMERA), 6: ("level wedge", LEVEL)}.items():
        left, right = wide_art(drawing)
        glyphs[code], glyphs[code + 1] = left, right
        names[code], names[code + 1] = f"{name}, left half", f"{name}, right half"

    symbol_names = {8: "brightness", 9: "contrast", 10: "check mark", 11: "cross", 12: "degree",
                    13: "plus-minus", 14: "filled square", 15: "empty square", 16: "filled circle",
                    17: "empty circle", 27: "padlock", 28: "power", 29: "hourglass", 30: "lamp",
                    31: "clock"}
    for code, drawing in SINGLES.items():
        glyphs[code] = art(drawing)
        names[code] = symbol_names[code]
    for quarters in range(5):
        glyphs[18 + quarters] = level_segment(quarters)
        names[18 + quarters] = f"bar graph cell, {quarters}/4 full"
    for code, direction in zip(range(23, 27), ("left", "right", "up", "down")):
        glyphs[code] = triangle(direction)
        names[code] = f"pointer {direction}"

    for code in range(32, 123):
        rows = source[code]
        if code == ord("`"):
            rows = [0] + rows[:-1]  # its accent sits above the cell's top rows
        glyphs[code] = fit(rows, capital=chr(code).isupper() or chr(code).isdigit())
        names[code] = "blank" if code == 32 else repr(chr(code))

    left = art(LEFT_ARROW)
    up = art(UP_ARROW)
    glyphs[123], names[123] = left, "arrow left"
    glyphs[124], names[124] = mirror_vertical(up), "arrow down"
    glyphs[125], names[125] = mirror_horizontal(left), "arrow right"
    glyphs[126], names[126] = up, "arrow up"

    for code, text in PINNED.items():
        glyphs[code] = [int(field[2:], 16) for field in text.split(",")]
    names[65] = "'A'"
    names[127] = "warning triangle"

    assert sorted(glyphs) == list(range(128))
    for code, rows in glyphs.items():
        assert len(rows) == HEIGHT and rows[0] == 0 and rows[17] == 0, code
        assert all(0 <= r < (1 << WIDTH) for r in rows), code
    return glyphs, names


def glyph_text(rows):
    return ",".join(f"&H{r:03X}" for r in rows)


def render_inc(glyphs, names):
    out = [
        "// Generated by tools/make_font_table.py; edit the script, not this file.",
        "// One text per character code 0 to 127: its 18 pixel rows from the top, each \"&H\" and",
        "// three hexadecimal digits, bit 11 the leftmost pixel.",
    ]
    for code in range(128):
        out.append(f"/* {code:3d} {names[code]} */")
        out.append(f'"{glyph_text(glyphs[code])}",')
    return "\n".join(out) + "\n"


def write_preview(glyphs, path, scale=3):
    cols, rows_of_cells, gap = 16, 8, 2
    w = cols * (WIDTH + gap) * scale
    h = rows_of_cells * (HEIGHT + gap) * scale
    image = [[200] * w for _ in range(h)]
    for code in range(128):
        cx = (code % cols) * (WIDTH + gap) * scale
        cy = (code // cols) * (HEIGHT + gap) * scale
        for r in range(HEIGHT):
            for c in range(WIDTH):
                on = (glyphs[code][r] >> (WIDTH - 1 - c)) & 1
                for dy in range(scale):
                    for dx in range(scale):
                        image[cy + r * scale + dy][cx + c * scale + dx] = 0 if on else 255
    with open(path, "wb") as f:
        f.write(f"P5\n{w} {h}\n255\n".encode())
        f.write(bytes(v for line in image for v in line))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the committed file instead of writing")
    parser.add_argument("--preview", metavar="PGM", help="also write a picture of all glyphs")
    args = parser.parse_args()

    glyphs, names = glyph_rows()
    text = render_inc(glyphs, names)
    if args.preview:
        write_preview(glyphs, args.preview)
    if args.check:
        with open(OUTPUT, encoding="ascii") as f:
            if f.read() != text:
                print(f"{OUTPUT} differs from what the script makes", file=sys.stderr)
                return 1
        return 0
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
