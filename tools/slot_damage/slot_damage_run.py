#!/usr/bin/env python3
"""Loads a quick-save file damaged in some six hundred ways and counts what
each load does to the run. Outside the test suite; the suite keeps a lean
table of damaged slot files (tests/state/quick_save_runs.cmake).

    tools/slot_damage/slot_damage_run.py [--build DIR] [--program NAME]
        [--work DIR] [--jobs N] [--seed N] [--unsigned] [--list] [--keep]

DIR is a configured build holding host/NAME (grundholt_hd) and the demo
disc, tools/demo/grundholt_demo.bin (build/native). One run saves slot 1 at
field 34; every damaged copy of its file is then loaded at field 45 in a
fresh saves folder that holds that file alone. The damage: every bit of
the header; each chunk's tag (a bit of each byte), its length (off by one
either way, 0, doubled, its top bit, all bits) and its payload (bits
flipped and bytes set to 0 and 0xFF at spread places, and words set to 0,
the top bit and all bits); every bit of the NVR file names; cuts at every
chunk's start and inside its header; bytes and a chunk appended; random
bursts. A change that leaves a byte as it was is left out. The same seed
gives the same files. With --unsigned the saved file loses its checksum
chunk first, as builds before it wrote their files.

Each load is compared with two runs without damage: a run whose slot is
empty (the load shows "SLOT 1 IS EMPTY") and a run that loads the file
undamaged. A refused load must leave the run as the empty slot's, a loaded
one as the undamaged load's: the console lines, the exit status, the
presence of a fatal report, whether the run reached the field limit
(FRAMES, a game that froze) and the NVR files left in the saves folder.
The summary gives the counts of refused, loaded and other runs (neither
message: a run ended before the load), and of those that changed the run,
each changed one named with what changed. With --list every damage is
printed with its outcome; with --keep the changed runs' logs stay in WORK.
Exit status 0.
"""
import argparse
import concurrent.futures
import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import threading

SAVE_FIELD = 34
LOAD_FIELD = 45
FRAMES = 3000  # far past the demo's end: a run that gets there froze
RUN_TIMEOUT = 120


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


def put32(b, at, v):
    struct.pack_into("<I", b, at, v & 0xFFFFFFFF)


def chunks(state):
    """(offset, tag, length) of each chunk, walking from the header while
    the chunks lie inside the bytes."""
    out = []
    at = 12
    while at + 8 <= len(state):
        length = u32(state, at + 4)
        if at + 8 + length > len(state):
            break
        out.append((at, bytes(state[at:at + 4]), length))
        at += 8 + length
    return out


def nvr_names(state):
    """The offsets of the NVR file names in the "OS9 " chunk's slots."""
    os9 = [c for c in chunks(state) if c[1] == b"OS9 "]
    if not os9:
        return []
    payload = os9[0][0] + 8
    # The free list, the high-water mark, the process records, the current
    # index, the alarms, their next id, four clock words, the modules,
    # their count, the next pid, the child's four words and registers, the
    # paths.
    at = payload + 4 + 8 * u32(state, payload) + 4 + 5824 + 4 + 512 + 4 + 32 + 704 + 4 + 4 + 16 + 104 + 4608
    names = []
    for _ in range(32):
        if at + 4 > len(state):
            break
        if u32(state, at) == 0:
            at += 4
            continue
        name = bytes(state[at + 4:at + 68]).split(b"\0")[0]
        names.append((at + 4, len(name)))
        at += 4 + 64 + 4 + u32(state, at + 68)
    return names


def damages(good, seed):
    """(description, bytes) of every damaged copy of the file."""
    rng = random.Random(seed)
    out = []

    # A change that leaves the bytes as they were (a byte set to the value
    # it held) is no damage and is left out.
    def variant(what, change):
        b = bytearray(good)
        change(b)
        if b != good:
            out.append((what, bytes(b)))

    def flip(at, bit):
        def change(b):
            b[at] ^= 1 << bit
        return change

    def set_byte(at, v):
        def change(b):
            b[at] = v
        return change

    def set_word(at, v):
        def change(b):
            put32(b, at, v)
        return change

    for at in range(12):
        for bit in range(8):
            variant("header byte %d bit %d" % (at, bit), flip(at, bit))

    for at, tag, length in chunks(good):
        name = tag.decode("latin-1")
        for i in range(4):
            variant("%s tag byte %d" % (name, i), flip(at + i, rng.randrange(8)))
        for what, value in (("+1", length + 1), ("-1", length - 1), ("0", 0), ("doubled", 2 * length),
                            ("top bit", length | 0x80000000), ("all bits", 0xFFFFFFFF)):
            variant("%s length %s" % (name, what), set_word(at + 4, value))
        if length == 0:
            continue
        payload = at + 8
        spread = sorted({payload + (length - 1) * k // 15 for k in range(16)})
        for p in spread:
            variant("%s payload +%d bit flipped" % (name, p - payload), flip(p, rng.randrange(8)))
        for p in spread[::4]:
            variant("%s payload +%d byte 0" % (name, p - payload), set_byte(p, 0))
            variant("%s payload +%d byte FF" % (name, p - payload), set_byte(p, 0xFF))
        words = sorted({payload + ((length - 4) * k // 7) // 4 * 4 for k in range(8)}) if length >= 4 else []
        for p in words:
            for what, value in (("0", 0), ("top bit", 0x80000000), ("all bits", 0xFFFFFFFF)):
                variant("%s word +%d %s" % (name, p - payload, what), set_word(p, value))
        # Cuts: where the chunk begins and inside its header.
        out.append(("cut at the start of %s" % name, good[:at]))
        out.append(("cut inside the header of %s" % name, good[:at + 6]))

    for at, n in nvr_names(good):
        for i in range(n):
            variant("NVR name %r byte %d" % (good[at:at + n].decode("latin-1"), i), flip(at + i, 0))

    out.append(("cut to the header", good[:12]))
    out.append(("one byte appended", good + b"\0"))
    out.append(("a word appended", good + b"\xff\xff\xff\xff"))
    out.append(("a chunk appended", good + b"JUNK\0\0\0\0"))

    for i in range(60):
        n = rng.randrange(1, 65)
        at = rng.randrange(12, len(good) - n)

        def burst(b, at=at, n=n):
            for k in range(n):
                b[at + k] = rng.randrange(256)
        variant("burst %d: %d random bytes at %d" % (i, n, at), burst)
    return out


class Runner:
    def __init__(self, program, disc, work):
        self.program, self.disc, self.work = program, disc, work
        self.local = threading.local()
        self.count = 0
        self.lock = threading.Lock()

    def game(self):
        """This thread's game folder: the program and the disc."""
        if not hasattr(self.local, "game"):
            with self.lock:
                self.count += 1
                game = os.path.join(self.work, "game%d" % self.count)
            shutil.rmtree(game, ignore_errors=True)
            os.makedirs(game)
            shutil.copy2(self.program, game)
            shutil.copy2(self.disc, os.path.join(game, "disc.bin"))
            self.local.game = game
        return self.local.game

    def run(self, slot_bytes, script):
        """Runs the program with a fresh saves folder holding the slot file
        (none for None); answers the outcome and the log."""
        game = self.game()
        saves = os.path.join(game, "saves")
        shutil.rmtree(saves, ignore_errors=True)
        os.makedirs(saves)
        if slot_bytes is not None:
            with open(os.path.join(saves, "quicksave_01.state"), "wb") as f:
                f.write(slot_bytes)
        command = [os.path.join(game, os.path.basename(self.program)), "--headless", "--frames", str(FRAMES),
                   "--script", script, "disc.bin"]
        try:
            done = subprocess.run(command, cwd=game, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)
            status, log = done.returncode, done.stderr.decode("latin-1")
        except subprocess.TimeoutExpired as e:
            status, log = "timeout", (e.stderr or b"").decode("latin-1")
        nvr = {}
        for name in sorted(os.listdir(saves)):
            if name.startswith("nvr_"):
                with open(os.path.join(saves, name), "rb") as f:
                    nvr[name] = hashlib.sha256(f.read()).hexdigest()[:12]
        lines = log.splitlines()
        outcome = {
            "console": [l for l in lines if l.startswith("[console] ")],
            "status": status,
            "fatal": any(l.startswith("FATAL") for l in lines),
            "froze": "reached %d fields, exiting" % FRAMES in log,
            "nvr": nvr,
        }
        if "LOADED SLOT 1" in lines:
            kind = "loaded"
        elif "SLOT 1: NOT A SAVE FROM THIS GAME" in lines:
            kind = "refused"
        else:
            kind = "other"
        return kind, outcome, log


def differences(outcome, expected):
    names = {"console": "console", "status": "exit status", "fatal": "fatal report", "froze": "froze",
             "nvr": "NVR files"}
    return [names[k] for k in names if outcome[k] != expected[k]]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(root, "build", "native"))
    parser.add_argument("--program", default="grundholt_hd")
    parser.add_argument("--work", default=os.path.join(root, "build", "slot_damage_work"))
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--unsigned", action="store_true")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()

    program = os.path.join(args.build, "host", args.program)
    disc = os.path.join(args.build, "tools", "demo", "grundholt_demo.bin")
    for path in (program, disc):
        if not os.path.isfile(path):
            sys.exit("slot_damage_run: %s is missing" % path)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    runner = Runner(program, disc, args.work)

    kind, saved, log = runner.run(None, "%d:Q" % SAVE_FIELD)
    slot = os.path.join(runner.game(), "saves", "quicksave_01.state")
    if "SAVED SLOT 1" not in log or not os.path.isfile(slot):
        sys.exit("slot_damage_run: the saving run did not save slot 1:\n" + log)
    with open(slot, "rb") as f:
        good = f.read()
    if args.unsigned and len(good) >= 24 and good[-12:-8] == b"CRC ":
        good = good[:-12]
    load = "%d:W" % LOAD_FIELD
    _, empty, log = runner.run(None, load)
    if "SLOT 1 IS EMPTY" not in log:
        sys.exit("slot_damage_run: the run with an empty slot did not say so:\n" + log)
    kind, good_load, log = runner.run(good, load)
    if kind != "loaded":
        sys.exit("slot_damage_run: the undamaged file did not load:\n" + log)
    checksum = len(good) >= 24 and good[-12:-8] == b"CRC " and u32(good, len(good) - 8) == 4

    cases = damages(good, args.seed)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda c: runner.run(c[1], load), cases))

    counts = {"loaded": [0, 0], "refused": [0, 0], "other": [0, 0]}
    changed = []
    for (what, _), (kind, outcome, log) in zip(cases, results):
        expected = good_load if kind == "loaded" else empty
        diff = differences(outcome, expected)
        counts[kind][0] += 1
        if diff:
            counts[kind][1] += 1
            changed.append((what, kind, diff))
            if args.keep:
                name = "".join(c if c.isalnum() else "_" for c in what)
                with open(os.path.join(args.work, "changed_%s.txt" % name), "w") as f:
                    f.write(log)
        if args.list:
            print("%-50s %-8s %s" % (what, kind, ", ".join(diff) if diff else "as expected"))

    print("program: %s" % program)
    print("slot file: %d bytes, %s" % (len(good), "with its checksum chunk" if checksum else "without a checksum"))
    print("damaged files: %d (seed %d)" % (len(cases), args.seed))
    for kind in ("refused", "loaded", "other"):
        n, c = counts[kind]
        print("%-8s %4d, of which %d changed the run" % (kind + ":", n, c))
    for what, kind, diff in changed:
        print("  changed (%s): %s: %s" % (kind, what, ", ".join(diff)))
    if not args.keep:
        shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
