#!/usr/bin/env python3
"""Plays Korvane limited to a UCI_Elo against Stockfish limited to the same
UCI_Elo, level by level, and prints the calibration table.

    bench/strength_calibration.py KORVANE [--levels 1320,1600,...] [--games 200]
                                  [--tc 10+0.1] [--concurrency N] [--out DIR]
                                  [--stockfish PATH]

Each level is one run of ../shared/tools/match (beside the repository):
Korvane with UCI_LimitStrength true and UCI_Elo E, Stockfish (Debian's
`stockfish`, 15.1) with UCI_LimitStrength true and UCI_Elo E brought into its
own range, 1350..2850. The table gives, per level, the games, Korvane's score
and the Elo difference with its error bar as the match tool reports them; a
level is calibrated when the score is 50% +/- 7%. Games and logs go to --out.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

from match_tool import match_tool

STOCKFISH_ELO_RANGE = (1350, 2850)


def run_level(args, match, elo):
    sf_elo = min(max(elo, STOCKFISH_ELO_RANGE[0]), STOCKFISH_ELO_RANGE[1])
    pgn = os.path.join(args.out, f"strength-{elo}.pgn")
    command = [match, "-g", str(args.games), "-t", args.tc, "-c", str(args.concurrency), "-o", pgn,
               "-p", "UCI_LimitStrength=true", "-p", f"UCI_Elo={elo}",
               "-q", "UCI_LimitStrength=true", "-q", f"UCI_Elo={sf_elo}", args.korvane, args.stockfish]
    output = subprocess.run(command, capture_output=True, text=True).stdout
    elo_line = re.findall(r"^Elo: .*$", output, re.M)
    games_line = re.findall(r"^Games: (\d+), .*Points: ([\d.]+) \(([\d.]+) %\)", output, re.M)
    if not elo_line or not games_line:
        return sf_elo, None, None, output[-400:]
    games, _, percent = games_line[-1]
    return sf_elo, int(games), float(percent), elo_line[-1]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("korvane")
    parser.add_argument("--levels", default="1320,1600,1900,2200,2500,2800")
    parser.add_argument("--games", type=int, default=200)
    parser.add_argument("--tc", default="10+0.1")
    parser.add_argument("--concurrency", type=int, default=max(1, (os.cpu_count() or 3) - 2))
    parser.add_argument("--out", default="games")
    parser.add_argument("--stockfish", default=shutil.which("stockfish") or "/usr/games/stockfish")
    args = parser.parse_args()
    match = match_tool()
    os.makedirs(args.out, exist_ok=True)
    print("| UCI_Elo | Stockfish UCI_Elo | games | Korvane's score | Elo difference |")
    print("|---|---|---|---|---|")
    for elo in (int(e) for e in args.levels.split(",")):
        sf_elo, games, percent, elo_line = run_level(args, match, elo)
        if games is None:
            print(f"| {elo} | {sf_elo} | - | - | no result: {elo_line!r} |")
        else:
            print(f"| {elo} | {sf_elo} | {games} | {percent:.1f}% | {elo_line[5:]} |")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
