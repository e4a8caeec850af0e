"""The differential run's workloads and the inputs they read.

Every input is made by the working tree's own tools (the workload maker and `vormtool sample`),
so a base commit without those tools still runs. A workload is a name, a kind and an argument:
  script   a `vormtool apply` script (the argument: the script file);
  compact  a database among the inputs, squeezed by `vormtool compact`;
  build    an options template for `zuzararur`: its first line names the input folder the
           build reads, the rest is the options file with @DATA@ and @OUT@ standing for the
           run's input and output folders;
  report   the same template built with `--report`, whose JSON report is compared too;
  dry-run  the same template run with `--dry-run --report`: the plan on standard output and
           as JSON, and nothing made.
The order of the list is the order of the lines the run prints.
"""

import itertools
import shutil
import subprocess
from dataclasses import dataclass
from pathlib import Path


@dataclass(frozen=True)
class Workload:
    name: str
    kind: str
    argument: str


def crlf(*lines):
    return b"".join(line.encode() + b"\r\n" for line in lines)


def lf(*lines):
    return b"".join(line.encode() + b"\n" for line in lines)


SAMPLE_FILES = {
    "none": crlf("Primary File=@DATA@/Sales.qb5", "Secondary File=@DATA@/Stock.qb5",
                 "Secondary File=@DATA@/Customers.qb5", "Solution Name=Sales Solution"),
    "some": crlf("Primary File=@DATA@/Sales.qb5", "Secondary File=@DATA@/Stock.qb5",
                 "Renamed File=Inventory", "Secondary File=@DATA@/Customers.qb5",
                 "Renamed File=Clients.qb5"),
    "primary": crlf("Primary File=@DATA@/Stock.qb5", "Renamed File=Main Stock.qb5",
                    "Secondary File=@DATA@/Sales.qb5", "Secondary File=@DATA@/Customers.qb5",
                    "Renamed File=Clients"),
}

SAMPLE_EXTENSIONS = {
    "keep": crlf("AddQBExtension="),
    "add": crlf("AddQBExtension=Add"),
    "remove": crlf("AddQBExtension=Remove"),
}

SAMPLE_RUNTIMES = {
    "off": crlf("Extension=ABC"),  # no runtime: the build uses qb5 whatever is typed
    "usr": crlf("Binding Key=908172", "Extension=USR"),
    "long": crlf("Binding Key=Qu1ck-Br0wn-F0x-Jumps-0ver-The-Lazy-D0g", "Extension="),
    # A binding key that is not UTF-8 (Latin-1 accents).
    "odd": b"Binding Key=\xe9t\xe9 2024\r\nExtension=q\r\n",
}

MENUS = ("Custom About=About Sales", "Custom Help=Sales Help", "Rename Script Menu=Reports")

# (name, kind, seed, operations) of the engine's apply scripts.
SCRIPTS = (
    ("ordered", 1, 20000),
    ("descending", 2, 10000),
    ("random", 3, 20000),
    ("random", 4, 20000),
    ("delete-half", 5, 30000),
    ("delete-half", 6, 30000),
    ("tree", 7, 8000),
    ("tree", 8, 8000),
)

# Generated solutions: (folder, shape, files, blocks per file).
SOLUTIONS = (
    ("copied", "copied", 20, 16385),  # 20 x 4 MB
    ("small", "copied", 200, 401),  # 200 x 110 KB
    ("linked", "linked", 60, 450),
)


class Inputs:
    """Writes the inputs into one folder and collects the workloads that read them."""

    def __init__(self, folder: Path, maker: Path, vormtool: Path):
        self.folder = folder
        self.maker = maker
        self.vormtool = vormtool
        self.workloads = []
        (folder / "scripts").mkdir(parents=True, exist_ok=True)
        (folder / "options").mkdir(parents=True, exist_ok=True)

    def add(self, name, kind, argument):
        self.workloads.append(Workload(name, kind, str(argument)))

    def options(self, name, input_set, text):
        path = self.folder / "options" / name
        path.write_bytes(input_set.encode() + b"\n" + text)
        self.add(name, "build", path)

    def make(self, *arguments, output=None):
        """Runs one of the working tree's tools; its standard output goes to `output`."""
        argv = [str(a) for a in arguments]
        if output is None:
            subprocess.run(argv, stdout=subprocess.DEVNULL, check=True)
            return
        with open(output, "wb") as out:
            subprocess.run(argv, stdout=out, check=True)


def engine_scripts(inputs: Inputs):
    for kind, seed, count in SCRIPTS:
        name = f"engine.{kind}.s{seed}.n{count}"
        script = inputs.folder / "scripts" / f"{name}.txt"
        inputs.make(inputs.maker, "script", kind, seed, count, output=script)
        inputs.add(name, "script", script)


def solutions_and_compactions(inputs: Inputs):
    inputs.make(inputs.vormtool, "sample", inputs.folder / "sample")
    for folder, shape, count, blocks in SOLUTIONS:
        inputs.make(inputs.maker, "solution", shape, inputs.folder / folder, count, blocks,
                    output=inputs.folder / f"{folder}.names")
    inputs.add("compact.sample-sales", "compact", "sample/Sales.qb5")
    inputs.add("compact.copied-sales", "compact", "copied/Sales.qb5")
    inputs.add("compact.linked-part00", "compact", "linked/Part00.qb5")


def sample_combinations(inputs: Inputs):
    for rename, extension, runtime, lock, kiosk, menus in itertools.product(
            SAMPLE_FILES, SAMPLE_EXTENSIONS, SAMPLE_RUNTIMES, (0, 1), (0, 1), ("none", "all")):
        name = (f"sample.rename-{rename}.ext-{extension}.runtime-{runtime}"
                f".lock{lock}.kiosk{kiosk}.menus-{menus}")
        text = (crlf("Version=1") + SAMPLE_FILES[rename] + SAMPLE_EXTENSIONS[extension] +
                SAMPLE_RUNTIMES[runtime] + crlf(f"Remove Access={lock}", f"Kiosk Mode={kiosk}"))
        if menus == "all":
            text += crlf(*MENUS)
        text += crlf("Solution Location=@OUT@/", "Auto=1")
        inputs.options(name, "sample", text)


def odd_options(inputs: Inputs):
    # Script names that the primary file does not hold, keys in other cases, a blank before "=".
    inputs.options("sample.odd.unknown-scripts", "sample", lf(
        "Primary File=@DATA@/Sales.qb5", "Secondary File=@DATA@/Stock.qb5",
        "Secondary File=@DATA@/Customers.qb5", "Custom About=No Such Script",
        "custom help=SALES HELP", "Kiosk Mode =1", "kiosk mode=2", "Binding Key=",
        "Solution Location=@OUT@", "auto=1"))
    # Without Auto the tool only reports the solution it gathered.
    inputs.options("sample.odd.no-auto", "sample", lf(
        "Primary File=@DATA@/Sales.qb5", "Secondary File=@DATA@/Stock.qb5",
        "Renamed File=Inventory", "Binding Key=908172", "Solution Location=@OUT@/"))
    # A renamed line before any file, a file named twice, no line end after the last line.
    inputs.options("sample.odd.order", "sample", lf(
        "Renamed File=Lost", "Secondary File=@DATA@/Customers.qb5", "Renamed File=Clients",
        "Primary File=@DATA@/Sales.qb5", "Secondary File=@DATA@/Customers.qb5",
        "Secondary File=@DATA@/Stock.qb5", "AddQBExtension=add", "Solution Location=@OUT@/") +
        b"Auto=1")


def failing_builds(inputs: Inputs):
    # A database damaged in a middle block (the update phase meets it and the folder goes
    # again), and a file named in the options that does not exist (skipped with a message).
    damaged = inputs.folder / "sample-damaged"
    shutil.copytree(inputs.folder / "sample", damaged, symlinks=True)
    with open(damaged / "Stock.qb5", "r+b") as stock:
        stock.seek(8192)
        stock.write(b"\xee" * 64)
    inputs.options("sample.fail.damaged-database", "sample-damaged", lf(
        "Primary File=@DATA@/Sales.qb5", "Secondary File=@DATA@/Stock.qb5",
        "Secondary File=@DATA@/Customers.qb5", "Remove Access=1", "Solution Location=@OUT@/",
        "Auto=1"))
    inputs.options("sample.fail.missing-file", "sample", lf(
        "Primary File=@DATA@/Sales.qb5", "Secondary File=@DATA@/Nowhere.qb5",
        "Secondary File=@DATA@/Stock.qb5", "Solution Location=@OUT@/", "Auto=1"))


# Builds whose report and dry-run plan are compared as well: every kind of reference rewrite,
# a runtime, the design lock, and the two failures.
REPORTED = (
    "sample.rename-some.ext-add.runtime-usr.lock1.kiosk1.menus-all",
    "sample.rename-primary.ext-remove.runtime-odd.lock0.kiosk0.menus-none",
    "sample.odd.no-auto",
    "sample.fail.damaged-database",
    "sample.fail.missing-file",
    "gen.linked-60.bench",
)


def reports_and_plans(inputs: Inputs):
    for name in REPORTED:
        template = inputs.folder / "options" / name
        inputs.add(f"report.{name}", "report", template)
        inputs.add(f"dry-run.{name}", "dry-run", template)


def generated(inputs: Inputs, name, input_set, renamed, *lines):
    """A generated set's files in the maker's order (the primary first), then the lines."""
    # Only whole lines of the maker's list count; it ends every name with a line end.
    files = (inputs.folder / f"{input_set}.names").read_bytes().split(b"\n")[:-1]
    text = b""
    for n, file in enumerate(files):
        role = b"Primary" if n == 0 else b"Secondary"
        text += role + b" File=@DATA@/" + file + b"\n"
        if renamed:
            text += lf(f"Renamed File=Renamed{n}.qb5")
    text += lf(*lines, "Solution Location=@OUT@/", "Auto=1")
    inputs.options(name, input_set, text)


def generated_solutions(inputs: Inputs):
    key = ("Binding Key=908172", "Extension=USR")
    generated(inputs, "gen.copied-20x4mb.bench", "copied", True, *key)
    generated(inputs, "gen.copied-20x4mb.plain", "copied", False, "Solution Name=Plain")
    generated(inputs, "gen.copied-20x4mb.locked", "copied", False, "Remove Access=1",
              "Kiosk Mode=1", "AddQBExtension=Remove", *MENUS)
    generated(inputs, "gen.small-200x110kb.bench", "small", True, *key)
    generated(inputs, "gen.small-200x110kb.plain", "small", False, "AddQBExtension=Add")
    generated(inputs, "gen.linked-60.bench", "linked", True, *key)
    generated(inputs, "gen.linked-60.locked", "linked", False, "Remove Access=1",
              "Kiosk Mode=1", *MENUS)
    generated(inputs, "gen.linked-60.add", "linked", True, "AddQBExtension=Add",
              "Binding Key=Qu1ck-Br0wn-F0x-Jumps-0ver-The-Lazy-D0g", "Extension=DAT",
              "Kiosk Mode=1")


def make_workloads(folder: Path, maker: Path, vormtool: Path):
    """Writes every input into `folder`; returns the workloads in the order they print."""
    inputs = Inputs(folder, maker, vormtool)
    engine_scripts(inputs)
    solutions_and_compactions(inputs)
    sample_combinations(inputs)
    odd_options(inputs)
    failing_builds(inputs)
    generated_solutions(inputs)
    reports_and_plans(inputs)
    return inputs.workloads
