#!/usr/bin/env python3
"""What threads give at the same clock: Korvane with N threads against itself
with one, and the same for a peer engine, each pairing one run of
../shared/tools/match (beside the repository), and the table of both.

    bench/thread_gain.py KORVANE [--peer PATH] [--threads 2,4,8] [--games 300]
                         [--tc 10+0.1] [--hash 64] [--concurrency N] [--out DIR]
                         [--head-to-head 1,4]

The peer is Debian's `ethereal-chess` by default. The two sides of a game
think in turn (neither ponders), so a game with N threads against one uses
at most N processors at a time: the default concurrency is
(processors - 2) / N, at least 1. The table gives, per
engine and thread count, the games and the Elo of N threads over one thread
with its error bar as the match tool reports them. With --head-to-head,
Korvane then plays the peer with the same number of threads on each side, for
each count listed: whether its lead grows with threads.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

from match_tool import match_tool


def run_match(args, match, pgn, threads, engines):
    concurrency = args.concurrency or max(1, ((os.cpu_count() or 3) - 2) // threads)
    command = [match, "-g", str(args.games), "-t", args.tc, "-c", str(concurrency), "-H", str(args.hash), "-o",
               pgn] + engines
    output = subprocess.run(command, capture_output=True, text=True).stdout
    elo = re.findall(r"^Elo: (.*)$", output, re.M)
    games = re.findall(r"^Games: (\d+),", output, re.M)
    return (int(games[-1]), elo[-1]) if elo and games else (None, output[-400:])


def run_pairing(args, match, program, threads, name):
    pgn = os.path.join(args.out, f"threads-{name}-{threads}v1.pgn")
    # One program, two settings: the option pairs go to ENGINE1 (-p) and ENGINE2 (-q).
    return run_match(args, match, pgn, threads, ["-p", f"Threads={threads}", "-q", "Threads=1", program, program])


def run_head_to_head(args, match, threads):
    pgn = os.path.join(args.out, f"threads-korvane-vs-peer-{threads}t.pgn")
    return run_match(args, match, pgn, threads, ["-T", str(threads), args.korvane, args.peer])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("korvane")
    parser.add_argument("--peer", default=shutil.which("ethereal-chess") or "/usr/games/ethereal-chess")
    parser.add_argument("--threads", default="2,4,8")
    parser.add_argument("--games", type=int, default=300)
    parser.add_argument("--tc", default="10+0.1")
    parser.add_argument("--hash", type=int, default=64)
    parser.add_argument("--concurrency", type=int, default=0)
    parser.add_argument("--out", default="games")
    parser.add_argument("--head-to-head", default="", help="thread counts for Korvane against the peer, e.g. 1,4")
    args = parser.parse_args()
    match = match_tool()
    os.makedirs(args.out, exist_ok=True)
    print("| engine | threads vs 1 | games | Elo |")
    print("|---|---|---|---|")
    for name, program in (("korvane", args.korvane), ("peer", args.peer)):
        for threads in (int(t) for t in args.threads.split(",")):
            games, elo = run_pairing(args, match, program, threads, name)
            print(f"| {os.path.basename(program)} | {threads} vs 1 | {games if games else '-'} | {elo} |")
            sys.stdout.flush()
    if args.head_to_head:
        print()
        print("| threads each | games | Korvane's Elo over the peer |")
        print("|---|---|---|")
        for threads in (int(t) for t in args.head_to_head.split(",")):
            games, elo = run_head_to_head(args, match, threads)
            print(f"| {threads} | {games if games else '-'} | {elo} |")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
