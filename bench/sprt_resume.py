#!/usr/bin/env python3
"""One SPRT played in several runs: the match tool cannot resume a test, but
the games of every run of the same two programs and options, each run's
openings drawn at random, continue one sequential test. This sums the game
pairs of all the runs' PGNs and prints the test's state as fastchess does for
one run (normalised Elo, pentanomial, alpha = beta = 0.05).

    bench/sprt_resume.py NAME ELO0 ELO1 PGN...

NAME is the engine under test as the PGNs name it (ENGINE1 of the match tool:
"korvane-tune-1" when both sides are one program). A pair is the two games
of one opening (one round of one file); a pair missing a game is left out.
"""
import collections
import math
import re
import sys

SCORE = {"1-0": (1.0, 0.0), "0-1": (0.0, 1.0), "1/2-1/2": (0.5, 0.5)}
HEADERS = re.compile(r'\[Round "([^"]*)"\]\s*\[White "([^"]*)"\]\s*\[Black "([^"]*)"\]\s*\[Result "([^"]*)"\]')


def pair_scores(name, paths):
    """The score of NAME in each complete pair, from 0 to 1 in steps of a quarter."""
    games = collections.defaultdict(list)
    for path in paths:
        with open(path) as pgn:
            for round_, white, black, result in HEADERS.findall(pgn.read()):
                if result not in SCORE or name not in (white, black):
                    continue
                games[(path, round_)].append(SCORE[result][0 if white == name else 1])
    return [sum(scores) / 2 for scores in games.values() if len(scores) == 2]


def sprt(pairs, elo0, elo1):
    """The log-likelihood ratio of elo1 over elo0, both normalised Elo, in the
    generalised SPRT's normal approximation over pairs."""
    n = len(pairs)
    mean = sum(pairs) / n
    variance = sum((p - mean) ** 2 for p in pairs) / n
    if variance == 0:
        return 0.0
    scale = math.sqrt(2 * variance) * math.log(10) / 800
    mean0, mean1 = 0.5 + elo0 * scale, 0.5 + elo1 * scale
    return n * (mean1 - mean0) * (2 * mean - mean0 - mean1) / (2 * variance)


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    name, elo0, elo1, paths = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4:]
    pairs = pair_scores(name, paths)
    if not pairs:
        sys.exit(f"no complete pair of games of {name} in {' '.join(paths)}")
    bound = math.log(0.95 / 0.05)
    llr = sprt(pairs, elo0, elo1)
    state = "H1 accepted" if llr >= bound else "H0 accepted" if llr <= -bound else "continue"
    penta = [sum(1 for p in pairs if p == k / 4) for k in range(5)]
    print(f"Games: {2 * len(pairs)}, pentanomial {', '.join(map(str, penta))}")
    print(f"LLR: {llr:.2f} ({-bound:.2f}, {bound:.2f}) [{elo0:.2f}, {elo1:.2f}]: {state}")


if __name__ == "__main__":
    main()
