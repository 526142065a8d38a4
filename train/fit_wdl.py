#!/usr/bin/env python3
"""Fits the win/draw/loss model that UCI_ShowWDL prints to Korvane's own games.

Reads training records (32-byte marlinformat, as `datagen` writes them: the
search score of each kept position and the result of its game) and finds the
model

    win  = 1 / (1 + exp((a - s) / b))
    loss = 1 / (1 + exp((a + s) / b))
    draw = 1 - win - loss

where s is the score in centipawns for the side to move, and a and b are
quadratics in the material left, m = clamp(material, 4, 78) / 78 (pawn 1,
knight and bishop 3, rook 5, queen 9; 78 at the start):

    a = a0 + a1 m + a2 m^2,   b = b0 + b1 m + b2 m^2

by maximum likelihood of the game results. Prints the six numbers in the
form src/search/wdl_model.h keeps them, a table of win chances, and how well
the model predicts the last tenth of each file's games, kept out of the fit.

usage: train/fit_wdl.py DATA.bin [DATA.bin ...] [--sample N]
"""
import math
import random
import struct
import sys
from collections import defaultdict

MATERIAL = [1, 3, 3, 5, 9, 0, 5]  # by record piece code: pawn .. king, castling rook
SCORE_BIN = 10  # centipawns per bin
SCORE_LIMIT = 2000  # scores beyond this many centipawns are left out (decided games)


def material_of(record):
    occupied = struct.unpack_from("<Q", record, 0)[0]
    total = 0
    n = bin(occupied).count("1")
    for i in range(n):
        code = (record[8 + i // 2] >> (4 * (i & 1))) & 15
        total += MATERIAL[code & 7]
    return total


HOLDOUT = 0.1  # the last tenth of each file (its latest games) is kept out of the fit


def read_bins(paths, sample):
    """Counts of (score bin, material) -> [losses, draws, wins] for the side to move,
    for the fit and for the held-out games."""
    bins = defaultdict(lambda: [0, 0, 0])
    held = defaultdict(lambda: [0, 0, 0])
    rng = random.Random(1)
    kept = held_count = 0
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        count = len(data) // 32
        boundary = int(count * (1 - HOLDOUT))
        indices = range(count) if sample <= 0 or sample >= count else sorted(rng.sample(range(count), sample))
        for i in indices:
            record = data[32 * i : 32 * i + 32]
            black = record[24] >> 7
            score = struct.unpack_from("<h", record, 28)[0]
            result = record[30]  # 0 Black won, 1 draw, 2 White won
            if black:
                score, result = -score, 2 - result
            if abs(score) > SCORE_LIMIT or result > 2:
                continue
            material = min(max(material_of(record), 4), 78)
            if i < boundary:
                bins[(round(score / SCORE_BIN), material)][result] += 1
                kept += 1
            else:
                held[(round(score / SCORE_BIN), material)][result] += 1
                held_count += 1
    return bins, kept, held, held_count


def model(params, s, m):
    a = params[0] + params[1] * m + params[2] * m * m
    b = params[3] + params[4] * m + params[5] * m * m
    b = max(b, 1.0)
    win = 1.0 / (1.0 + math.exp(max(min((a - s) / b, 60.0), -60.0)))
    loss = 1.0 / (1.0 + math.exp(max(min((a + s) / b, 60.0), -60.0)))
    return win, max(1.0 - win - loss, 1e-9), loss


def negative_log_likelihood(params, cells):
    total = 0.0
    for s, m, (losses, draws, wins) in cells:
        win, draw, loss = model(params, s, m)
        total -= wins * math.log(max(win, 1e-12)) + draws * math.log(draw) + losses * math.log(max(loss, 1e-12))
    return total


def fit(cells, count):
    # Start near a common shape and improve one coordinate at a time with
    # shrinking steps: six parameters and a smooth likelihood need no more.
    params = [150.0, 0.0, 0.0, 80.0, 0.0, 0.0]
    steps = [20.0, 20.0, 20.0, 10.0, 10.0, 10.0]
    best = negative_log_likelihood(params, cells)
    for _ in range(1000):
        improved = False
        for k in range(6):
            for direction in (1, -1):
                trial = list(params)
                trial[k] += direction * steps[k]
                value = negative_log_likelihood(trial, cells)
                if value < best:
                    best, params, improved = value, trial, True
                    break
        if not improved:
            steps = [step / 2 for step in steps]
            if max(steps) < 0.05:
                break
    return params, best / count


def main():
    args = sys.argv[1:]
    sample = 2_000_000
    if "--sample" in args:
        i = args.index("--sample")
        sample = int(args[i + 1])
        del args[i : i + 2]
    if not args:
        sys.exit(__doc__)
    bins, kept, held, held_count = read_bins(args, sample)
    cells = [(k[0] * SCORE_BIN, k[1] / 78.0, v) for k, v in bins.items()]
    params, loss = fit(cells, kept)
    print(f"# {kept} positions, {len(cells)} cells, mean negative log-likelihood {loss:.5f}")
    if held_count:
        # The held-out games' likelihood under the model, against a guess that
        # ignores the score (the fitted games' overall result shares).
        held_cells = [(k[0] * SCORE_BIN, k[1] / 78.0, v) for k, v in held.items()]
        shares = [sum(v[r] for v in bins.values()) / kept for r in range(3)]
        blind = -sum(v[r] * math.log(max(shares[r], 1e-12)) for v in held.values() for r in range(3))
        print(f"# held out: {held_count} positions of the latest games, mean negative log-likelihood "
              f"{negative_log_likelihood(params, held_cells) / held_count:.5f} "
              f"(ignoring the score: {blind / held_count:.5f})")
    print("constexpr double WDL_A[3] = {%.1f, %.1f, %.1f};" % tuple(params[0:3]))
    print("constexpr double WDL_B[3] = {%.1f, %.1f, %.1f};" % tuple(params[3:6]))
    print("# win / draw / loss per mille by score (cp) at the start's material and at 20")
    for s in (0, 50, 100, 200, 300, 500):
        row = []
        for material in (78, 20):
            w, d, l = model(params, s, material / 78.0)
            row.append(f"{round(1000 * w)}/{round(1000 * d)}/{round(1000 * l)}")
        print(f"# {s:4d}: {row[0]:>12}  {row[1]:>12}")


if __name__ == "__main__":
    main()
