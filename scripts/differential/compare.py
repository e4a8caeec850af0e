"""The comparison of the two sides' result trees, byte for byte, and the size of a tree.

Names are walked in byte order; a link is compared as a link (its target), never followed.
Modes and times are not compared: the programs under test do not set them.
"""

import os
import stat
from pathlib import Path

CHUNK = 1 << 20


def kind_of(mode, size):
    if stat.S_ISREG(mode):
        return "regular empty file" if size == 0 else "regular file"
    if stat.S_ISDIR(mode):
        return "directory"
    if stat.S_ISLNK(mode):
        return "symbolic link"
    if stat.S_ISFIFO(mode):
        return "fifo"
    if stat.S_ISSOCK(mode):
        return "socket"
    if stat.S_ISCHR(mode):
        return "character special file"
    if stat.S_ISBLK(mode):
        return "block special file"
    return "weird file"


def first_unequal_byte(a: Path, b: Path):
    """None when the files hold the same bytes; else (1-based byte, or the side that ends)."""
    offset = 0
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            ca = fa.read(CHUNK)
            cb = fb.read(CHUNK)
            if ca == cb:
                if not ca:
                    return None
                offset += len(ca)
                continue
            common = min(len(ca), len(cb))
            for i in range(common):
                if ca[i] != cb[i]:
                    return offset + i + 1, None
            # One file is the other's beginning: the shorter one ends there.
            return offset + common + 1, "base" if len(ca) < len(cb) else "new"


def differences(base: Path, new: Path, relative=""):
    """Yields each difference between the trees as (relative path, what differs)."""
    names = sorted(set(os.listdir(base)) | set(os.listdir(new)), key=os.fsencode)
    for name in names:
        path = f"{relative}/{name}" if relative else name
        a, b = base / name, new / name
        try:
            sa = a.lstat()
        except FileNotFoundError:
            yield path, ("only", "new")
            continue
        try:
            sb = b.lstat()
        except FileNotFoundError:
            yield path, ("only", "base")
            continue
        if stat.S_IFMT(sa.st_mode) != stat.S_IFMT(sb.st_mode):
            yield path, ("kinds", kind_of(sa.st_mode, sa.st_size),
                         kind_of(sb.st_mode, sb.st_size))
        elif stat.S_ISDIR(sa.st_mode):
            yield from differences(a, b, path)
        elif stat.S_ISLNK(sa.st_mode):
            if os.readlink(a) != os.readlink(b):
                yield path, ("links",)
        elif stat.S_ISREG(sa.st_mode):
            if sa.st_size != sb.st_size or first_unequal_byte(a, b):
                yield path, ("bytes", a, b)


def describe(path, difference):
    what = difference[0]
    if what == "only":
        folder, _, name = path.rpartition("/")
        side = difference[1]
        return f"Only in {side}/{folder}: {name}" if folder else f"Only in {side}: {name}"
    if what == "kinds":
        return f"File base/{path} is a {difference[1]} while file new/{path} is a {difference[2]}"
    if what == "links":
        return f"Symbolic links base/{path} and new/{path} differ"
    at, shorter = first_unequal_byte(difference[1], difference[2])
    if shorter:
        return f"{path} at byte {at}: the {shorter} side's file ends before it"
    return f"{path} at byte {at}"


def first_difference(base: Path, new: Path):
    """Where the two trees first differ, as a short text; None when they are identical."""
    found = differences(base, new)
    first = next(found, None)
    if first is None:
        return None
    more = sum(1 for _ in found)
    text = describe(*first)
    return f"{text} (and {more} more)" if more else text


def tree_size(root: Path):
    """(regular files, bytes of everything the tree holds, folders and links included)."""
    files = 0
    total = 0
    seen = set()
    stack = [root]
    while stack:
        path = stack.pop()
        info = path.lstat()
        if stat.S_ISREG(info.st_mode):
            files += 1
        if info.st_nlink > 1 and not stat.S_ISDIR(info.st_mode):
            if (info.st_dev, info.st_ino) in seen:
                continue
            seen.add((info.st_dev, info.st_ino))
        total += info.st_size
        if stat.S_ISDIR(info.st_mode):
            stack.extend(path / name for name in os.listdir(path))
    return files, total
