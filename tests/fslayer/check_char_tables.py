#!/usr/bin/env python3
"""Rebuilds the two conversion tables from Python's code page codecs and compares them with
the rows in char_tables.cpp (given as the only argument). The engine set is Mac OS Roman
with the euro sign at 0xDB, where Python's mac_roman has the currency sign."""
import re
import sys

PAIRS = {
    0x81: 0xB0, 0x8A: 0xB2, 0x8D: 0xB3, 0x8E: 0xB7, 0x8F: 0xB8, 0x90: 0xB9, 0x9A: 0xBA,
    0x9D: 0xBD, 0x9E: 0xC3, 0xA4: 0xAD, 0xA6: 0xC5, 0xAD: 0xC6, 0xB2: 0xD7, 0xB3: 0xDA,
    0xB9: 0xDE, 0xBC: 0xDF, 0xBD: 0xF0, 0xBE: 0xF5, 0xD0: 0xF9, 0xD7: 0xFA, 0xDD: 0xFB,
    0xDE: 0xFD, 0xF0: 0xB6, 0xFD: 0xFE, 0xFE: 0xFF,
}


def expected_windows_to_engine():
    engine_byte = {}
    for b in range(256):
        char = '\u20ac' if b == 0xDB else bytes([b]).decode('mac_roman')
        engine_byte[char] = b
    table = list(range(256))
    shared = 0
    for b in range(0x80, 0x100):
        try:
            char = bytes([b]).decode('cp1252')
        except UnicodeDecodeError:
            char = None
        if char is not None and char in engine_byte:
            table[b] = engine_byte[char]
            shared += 1
        else:
            if b not in PAIRS:
                sys.exit('byte 0x%02X has no shared character and no pair' % b)
            table[b] = PAIRS[b]
    if shared != 103:
        sys.exit('expected 103 shared characters, found %d' % shared)
    return table


def read_table(source, name):
    match = re.search(r'%s\[256\]\s*=\s*\{(.*?)\};' % name, source, re.S)
    if not match:
        sys.exit('table %s not found' % name)
    values = [int(v, 16) for v in re.findall(r'0x([0-9A-Fa-f]{2})', match.group(1))]
    if len(values) != 256:
        sys.exit('table %s has %d entries' % (name, len(values)))
    return values


def main():
    source = open(sys.argv[1], encoding='utf-8').read()
    to_engine = read_table(source, 'kWindowsToEngine')
    to_windows = read_table(source, 'kEngineToWindows')
    expected = expected_windows_to_engine()
    failures = ['Windows 0x%02X: table 0x%02X, expected 0x%02X' % (b, to_engine[b], expected[b])
                for b in range(256) if to_engine[b] != expected[b]]
    failures += ['engine 0x%02X is not the inverse' % e
                 for e in range(256) if to_engine[to_windows[e]] != e]
    if sorted(to_engine) != list(range(256)):
        failures.append('the Windows-to-engine table is not a permutation')
    for line in failures:
        print(line)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
