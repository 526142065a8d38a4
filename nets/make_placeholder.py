#!/usr/bin/env python3
"""Writes the placeholder network nets/default.kvnn (768x256x1).

    nets/make_placeholder.py [OUTPUT]

A stand-in until a trained network replaces it: its output is material only.
Three pairs of hidden units carry the material difference d seen from each
perspective, one unit of a pair at 127 + d, the other at 127 - d; under the
squared activation their weighted difference is 4 x 127 x d, linear in d.
A pawn counts 3, a knight or bishop 10, a rook 15 and a queen 28, so that
d stays within 127 of any position with the original pieces, and the output
comes to about 33 centipawns a unit (100 a pawn). The other hidden units are
zero. The file is the same on every run.
"""

import struct
import sys

HIDDEN, BUCKETS = 256, 1
PAIRS, CENTRE, OUTPUT_WEIGHT = 3, 127, 114
VALUES = [3, 10, 10, 15, 28, 0]  # pawn .. king


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "nets/default.kvnn"
    weights = [[0] * HIDDEN for _ in range(768)]
    for colour_is_theirs in (0, 1):
        for piece in range(6):
            value = VALUES[piece] * (-1 if colour_is_theirs else 1)
            for square in range(64):
                row = weights[colour_is_theirs * 384 + piece * 64 + square]
                for pair in range(PAIRS):
                    row[2 * pair] = value
                    row[2 * pair + 1] = -value
    bias = [0] * HIDDEN
    for unit in range(2 * PAIRS):
        bias[unit] = CENTRE
    # The side to move's half, then the other side's, whose difference is -d.
    output = [0] * (2 * HIDDEN)
    for pair in range(PAIRS):
        output[2 * pair], output[2 * pair + 1] = OUTPUT_WEIGHT, -OUTPUT_WEIGHT
        output[HIDDEN + 2 * pair], output[HIDDEN + 2 * pair + 1] = -OUTPUT_WEIGHT, OUTPUT_WEIGHT

    data = bytearray(b"KVNN")
    data += struct.pack("<IIIiiiI", 1, HIDDEN, BUCKETS, 255, 64, 400, 0)
    for row in weights:
        data += struct.pack("<%dh" % HIDDEN, *row)
    data += struct.pack("<%dh" % HIDDEN, *bias)
    data += struct.pack("<%dh" % (2 * HIDDEN), *output)
    data += struct.pack("<i", 0)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
