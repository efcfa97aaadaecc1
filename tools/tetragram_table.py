#!/usr/bin/env python3
# Writes core/tetragrams.cpp, the English tetragram costs the square search scores plaintext with.
# SPDX-License-Identifier: MIT
"""Build the English tetragram table from Jane Austen's six novels as Debian's r-cran-janeaustenr ships them.

Usage: tools/tetragram_table.py [--data DIR] [--root DIR]

DIR for --data is the package's data folder (default /usr/lib/R/site-library/janeaustenr/data). R is not
needed: the package keeps each novel as a character vector in R's lazy-load database (Rdata.rdb, a run of
zlib-compressed objects in R's XDR serialisation), and the small reader below takes the strings out of it.
To get the files without installing R, `apt-get download r-cran-janeaustenr` and `dpkg-deb -x` the .deb;
pass the extracted usr/lib/R/site-library/janeaustenr/data as --data.

The prose is kept apart from bench/texts/, on which the search is measured, so that the figures are honest.

The table covers the 25-letter alphabet A-Z without J (J is counted as I), in the order
A B C D E F G H I K L M N O P Q R S T U V W X Y Z; entry ((a*25+b)*25+c)*25+d holds the cost of the four
letters a b c d in a row, -log10 of its probability times CostScale, rounded, at most 255. Tetragrams run
across word breaks, since enciphered plaintext is written without spaces.
"""

import argparse
import math
import pathlib
import struct
import zlib

ALPHABET25 = "ABCDEFGHIKLMNOPQRSTUVWXYZ"
INDEX = {c: i for i, c in enumerate(ALPHABET25)}
INDEX["J"] = INDEX["I"]
SIZE = 25**4
# A cost unit is 1/25 of a power of ten: fine enough that rounding moves a 150-letter score by well under
# a hundredth per window, coarse enough that the rarest tetragram still fits a byte.
COST_SCALE = 25
# An unseen tetragram gets this share of one occurrence, as if seen a tenth of a time; the scores of wrong
# plaintexts sit on these floors, the right ones far above.
UNSEEN = 0.1

PACKAGE = "r-cran-janeaustenr"
PACKAGE_VERSION = "1.0.0-1"


class RReader:
    """Reads R's XDR serialisation (format 2 or 3) far enough for data made of vectors and lists."""

    def __init__(self, blob):
        self.blob = blob
        self.pos = 0
        self.refs = []

    def int(self):
        (value,) = struct.unpack_from(">i", self.blob, self.pos)
        self.pos += 4
        return value

    def header(self):
        if self.blob[:2] != b"X\n":
            raise ValueError("not R's XDR serialisation")
        self.pos = 2
        version = self.int()
        self.int()  # writer's R version
        self.int()  # oldest reader
        if version == 3:
            length = self.int()
            self.pos += length  # the native encoding's name

    def item(self):
        flags = self.int()
        kind = flags & 0xFF
        has_attr = flags & (1 << 9)
        has_tag = flags & (1 << 10)
        if kind in (254, 242, 253, 251, 252):  # NULL, empty env, global env, missing arg, unbound
            return None
        if kind == 255:  # a reference to an earlier symbol
            index = flags >> 8
            if index == 0:
                index = self.int()
            return self.refs[index - 1]
        if kind == 1:  # symbol
            name = self.item()
            self.refs.append(name)
            return name
        if kind == 9:  # one string
            length = self.int()
            if length == -1:
                return None
            text = self.blob[self.pos : self.pos + length].decode("utf-8", errors="replace")
            self.pos += length
            return text
        if kind in (2, 6, 17):  # pairlist, call or dotted list: attributes, tag, head, tail
            if has_attr:
                self.item()
            tag = self.item() if has_tag else None
            head = self.item()
            tail = self.item()
            return [(tag, head)] + (tail or [])
        if kind in (10, 13):  # logical, integer
            length = self.int()
            values = list(struct.unpack_from(f">{length}i", self.blob, self.pos))
            self.pos += 4 * length
        elif kind == 14:  # double
            length = self.int()
            values = list(struct.unpack_from(f">{length}d", self.blob, self.pos))
            self.pos += 8 * length
        elif kind in (16, 19, 20):  # character vector, list, expression
            length = self.int()
            values = [self.item() for _ in range(length)]
        else:
            raise ValueError(f"R object of type {kind} is not read here")
        if has_attr:
            self.item()
        return values


def read_novels(data_dir):
    """Every string vector stored in the package's lazy-load database, in file order."""
    blob = (data_dir / "Rdata.rdb").read_bytes()
    novels = []
    pos = 0
    while pos < len(blob):
        # Each object: its serialised length (4 bytes) and then a zlib stream.
        inflater = zlib.decompressobj()
        serialised = inflater.decompress(blob[pos + 4 :])
        pos = len(blob) - len(inflater.unused_data)
        reader = RReader(serialised)
        reader.header()
        value = reader.item()
        if isinstance(value, list) and value and all(isinstance(v, str) or v is None for v in value):
            novels.append([line for line in value if line])
    return novels


def letters_of(lines):
    text = " ".join(lines).upper()
    return [INDEX[c] for c in text if c in INDEX]


def build(novels):
    counts = [0] * SIZE
    total = 0
    letters = 0
    for novel in novels:
        stream = letters_of(novel)
        letters += len(stream)
        key = 0
        for i, x in enumerate(stream):
            key = (key * 25 + x) % SIZE
            if i >= 3:
                counts[key] += 1
                total += 1
    costs = bytearray(SIZE)
    for i, c in enumerate(counts):
        p = (c if c > 0 else UNSEEN) / total
        costs[i] = min(255, round(-math.log10(p) * COST_SCALE))
    return costs, letters, total


def render(costs, letters, total, novel_count):
    out = [
        "// English tetragram costs for scoring the plaintext of a candidate square.",
        "// Generated by tools/tetragram_table.py; do not edit by hand. Source: Jane Austen's six novels as",
        f"// Debian's {PACKAGE} {PACKAGE_VERSION} ships them (the package is MIT-licensed, Copyright 2016-2017",
        "// Julia Silge; the novels themselves are in the public domain).",
        f"// Built from {novel_count} novels, {letters} letters, {total} tetragrams.",
        "// SPDX-License-Identifier: MIT",
        '#include "core/tetragrams.h"',
        "",
        "namespace bifid {",
        "",
        "// clang-format off",
        "const unsigned char TetragramCost[TetragramCount] = {",
    ]
    per_line = 24  # inside the house limit of 110 columns
    for start in range(0, SIZE, per_line):
        out.append(",".join(str(v) for v in costs[start : start + per_line]) + ",")
    out += ["};", "// clang-format on", "", "}  // namespace bifid", ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", type=pathlib.Path, default=pathlib.Path("/usr/lib/R/site-library/janeaustenr/data"))
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    novels = read_novels(args.data)
    if len(novels) != 6:
        raise SystemExit(f"expected the six novels, found {len(novels)} string vectors")
    costs, letters, total = build(novels)
    target = args.root / "core" / "tetragrams.cpp"
    target.write_text(render(costs, letters, total, len(novels)), encoding="utf-8")
    print(f"wrote {target}: {letters} letters, {total} tetragrams, {sum(1 for c in costs if c < 255)} entries below the cap")


if __name__ == "__main__":
    main()
