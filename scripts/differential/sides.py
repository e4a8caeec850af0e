"""One workload run by one side's programs, in a folder that then holds all it wrote.

Both sides run in the same folder (one after the other) with a copy of the program under
test, their own HOME and XDG folders and nothing else of the caller's environment, so that
whatever differs between the two result trees comes from the programs.
"""

import os
import re
import shutil
import signal
import subprocess
import threading
from pathlib import Path


class Children:
    """The programs running now, so that a stopped run can end them instead of leaving them."""

    def __init__(self):
        self.lock = threading.Lock()
        self.running = set()
        self.stopping = False

    def run(self, argv, **options):
        with self.lock:
            if self.stopping:
                raise InterruptedError("the run is stopping")
            child = subprocess.Popen(argv, **options)
            self.running.add(child)
        try:
            return child.wait()
        finally:
            with self.lock:
                self.running.discard(child)

    def stop(self):
        with self.lock:
            self.stopping = True
            for child in self.running:
                try:
                    child.send_signal(signal.SIGTERM)
                except ProcessLookupError:
                    pass


CHILDREN = Children()

# The error log's lines begin with the time of day; masked, the rest compares.
LOG_TIME = re.compile(rb"^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\t", re.MULTILINE)


class Side:
    """The programs of one side and what every run of them shares."""

    def __init__(self, name, bin_folder: Path, inputs: Path, fast_clock: Path, clock_speed):
        self.name = name
        self.bin = bin_folder
        self.inputs = inputs
        self.fast_clock = fast_clock
        self.clock_speed = clock_speed


def run_logged(area: Path, label, argv, extra_environment=None):
    """Runs argv in area with the run's own environment; its exit status goes to the log."""
    environment = {
        "PATH": os.environ.get("PATH", ""),
        "LC_ALL": "C",
        "TZ": "UTC",
        "HOME": f"{area}/home",
        "XDG_CONFIG_HOME": f"{area}/config",
        "XDG_DATA_HOME": f"{area}/home/data",
        "TMPDIR": f"{area}/tmp",
    }
    environment.update(extra_environment or {})
    console = area / "console"
    with open(console / "stdout", "ab") as out, open(console / "stderr", "ab") as err:
        try:
            status = CHILDREN.run(argv, cwd=area, env=environment, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err)
        except (FileNotFoundError, PermissionError) as failure:
            err.write(f"{argv[0]}: {failure.strerror}\n".encode())
            status = 127 if isinstance(failure, FileNotFoundError) else 126
    if status < 0:
        status = 128 - status  # killed by a signal, as a shell reports it
    with open(console / "status", "a") as log:
        log.write(f"{label} {status}\n")


def copy_program(side: Side, program, area: Path):
    shutil.copy(side.bin / program, area / "tool" / program)


def run_script(side: Side, area: Path, script):
    copy_program(side, "vormtool", area)
    run_logged(area, "create", ["tool/vormtool", "create", "db.qb5"])
    run_logged(area, "apply", ["tool/vormtool", "apply", "db.qb5", script])
    # The file after the script alone, besides the one compacted afterwards.
    if (area / "db.qb5").exists():
        shutil.copy(area / "db.qb5", area / "applied.qb5")
    run_logged(area, "compact", ["tool/vormtool", "compact", "db.qb5"])
    (area / "tool" / "vormtool").unlink(missing_ok=True)


def run_compact(side: Side, area: Path, database):
    copy_program(side, "vormtool", area)
    shutil.copy(side.inputs / database, area / "db.qb5")
    run_logged(area, "compact", ["tool/vormtool", "compact", "db.qb5"])
    (area / "tool" / "vormtool").unlink(missing_ok=True)


# What a report holds of time: the seconds of each phase and the time of day of each log
# entry. Masked, the rest of the report compares.
REPORT_TIMES = (
    (re.compile(rb'"seconds": *-?[0-9][0-9.eE+-]*'), b'"seconds": 0'),
    (re.compile(rb'"time": *"[^"]*"'), b'"time": "hh:mm:ss.mmm"'),
)


def run_build(side: Side, area: Path, template, flags=()):
    copy_program(side, "zuzararur", area)
    input_set, _, options = Path(template).read_bytes().partition(b"\n")
    shutil.copytree(side.inputs / input_set.decode(), area / "data", symlinks=True)
    (area / "out").mkdir()
    options = options.replace(b"@DATA@", f"{area}/data".encode())
    options = options.replace(b"@OUT@", f"{area}/out".encode())
    (area / "options.txt").write_bytes(options)
    run_logged(area, "zuzararur",
               ["timeout", "600", "tool/zuzararur", *flags, f"{area}/options.txt"],
               {"LD_PRELOAD": str(side.fast_clock), "FAST_CLOCK_SPEED": side.clock_speed})
    (area / "tool" / "zuzararur").unlink(missing_ok=True)
    log = area / "tool" / "Error Log.txt"
    if log.is_file():
        log.write_bytes(LOG_TIME.sub(b"hh:mm:ss.mmm\t", log.read_bytes()))


def mask_report_times(report: Path):
    if report.is_file():
        text = report.read_bytes()
        for pattern, mask in REPORT_TIMES:
            text = pattern.sub(mask, text)
        report.write_bytes(text)


def run_report(side: Side, area: Path, template):
    run_build(side, area, template, ("--report", f"{area}/report.json"))
    mask_report_times(area / "report.json")


def run_dry_run(side: Side, area: Path, template):
    run_build(side, area, template, ("--dry-run", "--report", f"{area}/plan.json"))
    mask_report_times(area / "plan.json")


RUNS = {"script": run_script, "compact": run_compact, "build": run_build,
        "report": run_report, "dry-run": run_dry_run}


def run_side(side: Side, workload, area: Path):
    """Runs the workload with the side's programs in a fresh area."""
    if area.exists():
        shutil.rmtree(area)
    for folder in ("tool", "config", "home", "tmp", "console"):
        (area / folder).mkdir(parents=True)
    RUNS[workload.kind](side, area, workload.argument)
