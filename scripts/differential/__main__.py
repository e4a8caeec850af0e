"""The differential run's workloads: made, run by both sides, compared, one line each.

scripts/differential.sh builds both sides and calls this with a work folder that holds their
programs (bin/base, bin/new) and the working tree's tools (bin/tools); see that script for
what the run proves. The workloads run JOBS at a time, each side after the other in the same
folder; their lines come out in the workloads' order as soon as each is known. Exit status 0
when every workload is identical, 1 when one differs, 2 when the run cannot be made.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

from compare import first_difference, tree_size
from sides import CHILDREN, Side, run_side
from workloads import make_workloads


def die(message):
    print(f"differential: {message}", file=sys.stderr)
    sys.exit(2)


def stop(status):
    """Ends the programs still running and leaves at once (workers cannot be joined)."""
    CHILDREN.stop()
    sys.stdout.flush()
    os._exit(status)


def arguments():
    parser = argparse.ArgumentParser(prog="differential")
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--jobs", type=int, required=True)
    parser.add_argument("--keep", default="0")
    parser.add_argument("--only", default="")
    parser.add_argument("--clock-speed", default="100")
    parser.add_argument("--build-seconds", type=int, default=0)
    parser.add_argument("--started", type=float, default=time.time(),
                        help="when the whole run began (seconds since the epoch)")
    return parser.parse_args()


class Run:
    def __init__(self, options):
        self.work = options.work
        self.keep = options.keep == "1"
        tools = self.work / "bin" / "tools"
        self.inputs = self.work / "inputs"
        self.sides = [
            Side(name, self.work / "bin" / name, self.inputs, tools / "libfast_clock.so",
                 options.clock_speed) for name in ("base", "new")
        ]

    def workload(self, workload):
        """Runs one workload on both sides: (its line, files, bytes, identical)."""
        area = self.work / "run" / workload.name
        result = self.work / "result" / workload.name
        result.mkdir(parents=True)
        for side in self.sides:
            run_side(side, workload, area)
            area.rename(result / side.name)
        difference = first_difference(result / "base", result / "new")
        files, size = tree_size(result / "new")
        if difference is None:
            exits = " ".join((result / "new" / "console" / "status").read_text().splitlines())
            line = f"identical  {workload.name} (exit: {exits}; {files} files, {size} bytes)"
            if not self.keep:
                shutil.rmtree(result)
        else:
            line = f"DIFFER     {workload.name}: {difference}"
        return line, files, size, difference is None


def main():
    options = arguments()
    if options.jobs < 1:
        die(f"JOBS must be a positive number, not {options.jobs}")
    signal.signal(signal.SIGTERM, lambda *_: stop(143))
    run = Run(options)
    try:
        workloads = make_workloads(run.inputs, run.work / "bin" / "tools" / "workload_maker",
                                   run.work / "bin" / "new" / "vormtool")
    except (subprocess.CalledProcessError, OSError) as failure:
        die(f"making the inputs failed: {failure}")
    if options.only:
        try:
            pattern = re.compile(options.only)
        except re.error as failure:
            die(f"ONLY is no regular expression: {failure}")
        workloads = [w for w in workloads if pattern.search(w.name)]
        if not workloads:
            die(f"no workload matches {options.only}")
    (run.work / "run").mkdir()
    (run.work / "result").mkdir()
    print(f"differential: {len(workloads)} workloads, {options.jobs} at a time", file=sys.stderr)

    identical = different = files = size = 0
    # Not a with-block: an interrupted run must not wait for the workers (see stop).
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs)
    futures = [pool.submit(run.workload, w) for w in workloads]
    for workload, future in zip(workloads, futures):
        try:
            line, f, s, same = future.result()
        except Exception as failure:  # one broken workload does not end the others
            print(f"differential: {workload.name}: {failure!r}", file=sys.stderr)
            line = f"DIFFER     {workload.name}: the workload did not finish"
            f, s, same = 0, 0, False
        print(line, flush=True)
        identical += same
        different += not same
        files += f
        size += s
    pool.shutdown()

    whole = int(time.time() - options.started)
    print(f"differential: compared {files} files, {size // 1048576} MiB per side; "
          f"builds {options.build_seconds} s, whole run {whole} s")
    print(f"differential: {len(workloads)} workloads, {identical} identical, {different} differ")
    return 0 if different == 0 else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        stop(130)
