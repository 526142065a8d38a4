#!/usr/bin/env python3
"""Bench speed of one program against another, in alternating pairs.

    bench/speed_pairs.py NEW OLD [--pairs N] [--cpus 2-14] [--depth D]
                         [--new-setup LINES] [--old-setup LINES]

NEW and OLD are engine programs; OLD may also be `ethereal`, which runs
Debian's `ethereal-chess bench 13 1 16`. Each pair runs both benches one
after the other on one processor (taskset), the order alternating from pair
to pair, and as many pairs run at once as there are processors in --cpus.
The result is NEW's nodes a second over OLD's: the geometric mean over the
pairs with a 95% bootstrap interval, and the median.

Every run starts a fresh copy of its program. A program's speed depends on
which physical pages its file happens to occupy in the page cache: copies of
one file differ by several percent, run after run, for as long as they stay
cached. Copying per run averages that out instead of fixing one draw into
the comparison.

--new-setup and --old-setup give UCI lines (separated by ";") that a
program reads before its bench, which it then runs from standard input:
one program against itself with an option changed, for example
`--new-setup "setoption name Use NNUE value true"`.
"""

import argparse
import concurrent.futures
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import time
import sys
import tempfile

ETHEREAL = "/usr/games/ethereal-chess"
KORVANE_LINE = re.compile(r"^Bench : (\d+) nodes at (\d+) nps", re.M)
ETHEREAL_LINE = re.compile(r"^NPS\s*:\s*(\d+)", re.M)


def cpu_list(text):
    cpus = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.extend(range(int(first), int(last or first) + 1))
    return cpus


def bench(program, cpu, depth, scratch, name, setup=None):
    """Nodes a second of one bench of a fresh copy of program on cpu."""
    is_ethereal = program == "ethereal"
    source = ETHEREAL if is_ethereal else program
    copy = os.path.join(scratch, name)
    shutil.copy2(source, copy)
    try:
        args = [copy, "bench", "13", "1", "16"] if is_ethereal else [copy, "bench"] + ([str(depth)] if depth else [])
        feed = None
        if setup and not is_ethereal:
            args = [copy]
            # No quit after it: quit ends a running bench at once, the end of
            # the input lets it finish.
            feed = "\n".join(setup.split(";") + ["bench" + (f" {depth}" if depth else ""), ""])
        # The engine prints its totals on standard error, after the search lines.
        # A copy just written may still be open for writing in a process
        # forked meanwhile (Text file busy): try the run again.
        for _ in range(5):
            out = subprocess.run(["taskset", "-c", str(cpu)] + args, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True, input=feed,
                                 stdin=None if feed else subprocess.DEVNULL, timeout=600).stdout
            if "Text file busy" not in out:
                break
            time.sleep(0.2)
    finally:
        os.remove(copy)
    found = (ETHEREAL_LINE if is_ethereal else KORVANE_LINE).search(out)
    if not found:
        tail = "\n".join(out.splitlines()[-5:])
        sys.exit(f"{source}: no speed in its bench output, which ends:\n{tail}")
    return int(found.group(found.lastindex))


def run_pairs(args, cpu, count, first_index, scratch):
    ratios = []
    for i in range(count):
        new_first = (first_index + i) % 2 == 0
        order = [("new", args.new, args.new_setup), ("old", args.old, args.old_setup)]
        if not new_first:
            order.reverse()
        nps = {tag: bench(program, cpu, args.depth, scratch, f"{tag}-{cpu}", setup) for tag, program, setup in order}
        ratios.append(nps["new"] / nps["old"])
    return ratios


def geomean(values):
    return math.exp(sum(map(math.log, values)) / len(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("new")
    parser.add_argument("old")
    parser.add_argument("--pairs", type=int, default=104)
    parser.add_argument("--cpus", help="processors to run on, e.g. 2-14 (the default where they exist) or 3,9")
    parser.add_argument("--depth", type=int, default=0, help="bench depth of the engine programs (default: theirs)")
    parser.add_argument("--new-setup", help="UCI lines, separated by ';', NEW reads before its bench")
    parser.add_argument("--old-setup", help="UCI lines, separated by ';', OLD reads before its bench")
    args = parser.parse_args()
    if args.pairs < 1 or args.depth < 0:
        sys.exit("--pairs must be at least 1 and --depth at least 0")
    for program in (args.new, args.old):
        if program != "ethereal" and not os.access(program, os.X_OK):
            sys.exit(f"{program}: not an executable program")
    if "ethereal" in (args.new, args.old) and not os.access(ETHEREAL, os.X_OK):
        sys.exit(f"{ETHEREAL} is missing: apt-get install ethereal-chess")
    if shutil.which("taskset") is None:
        sys.exit("taskset is missing (Debian package util-linux)")

    allowed = os.sched_getaffinity(0)
    if args.cpus:
        cpus = cpu_list(args.cpus)
        if not set(cpus) <= allowed:
            sys.exit(f"processors {sorted(set(cpus) - allowed)} are not available here; allowed: {sorted(allowed)}")
    else:
        # 2-14 on a large machine; every processor there is on a small one.
        cpus = [c for c in range(2, 15) if c in allowed] or sorted(allowed)
    share = [args.pairs // len(cpus) + (k < args.pairs % len(cpus)) for k in range(len(cpus))]
    with tempfile.TemporaryDirectory(prefix="speed-pairs-") as scratch:
        with concurrent.futures.ThreadPoolExecutor(len(cpus)) as pool:
            jobs = [pool.submit(run_pairs, args, cpu, n, k, scratch) for k, (cpu, n) in enumerate(zip(cpus, share)) if n]
            ratios = [r for job in jobs for r in job.result()]

    rng = random.Random(1)
    means = sorted(geomean(rng.choices(ratios, k=len(ratios))) for _ in range(2000))
    print(f"pairs {len(ratios)}  new/old nodes a second: geometric mean {geomean(ratios):.3f} "
          f"(95% {means[50]:.3f}-{means[1949]:.3f}), median {statistics.median(ratios):.3f}")


if __name__ == "__main__":
    main()
