#!/usr/bin/env python3
"""Puts small faults into the code one at a time and tells whether the tests
of the code's area notice them.

Usage (from anywhere, with a configured build folder):
    scripts/mutate.py [--build DIR] [--jobs N] [--timeout S] [--only WORDS]
                      [--no-baseline] [--check] [LIST]

Rebuilds are cheap with ccache as the build's compiler launcher (the README's
configure line).

LIST (default scripts/mutations.txt) is a text file of lines:

    # a comment; blank lines are ignored
    area TARGET [FILTER]
    FILE @@ TEXT @@ REPLACEMENT

An "area" line names the test program (a CMake target of the build, found
under the build folder after it is built) and a GoogleTest filter
(default "*") for every mutation below it, up to the next "area" line.
"area ctest REGEX" instead builds everything and runs `ctest -R REGEX`.

A mutation line names a source file relative to the tree's top, a piece of
text that occurs exactly once in that file, within one line, and the text
that takes its place; the three are separated by " @@ " (spaces included).
Leading and trailing blanks of each field are dropped. A replacement may be
empty (the text is deleted).

For each mutation the file is changed, the area's target is rebuilt with
ninja (only what the change touches), the area's tests run under the time
limit, and the file is put back exactly as it was: always, also when the
build fails or the run is interrupted. A mutation is "caught" when a test
fails or runs past the time limit, "missed" when every test passes, and
"no build" when the changed code does not compile (not counted). Each
result line ends with the first tests that failed. Before
the mutations, each area runs once unchanged ("--no-baseline" skips this);
an area whose tests fail unchanged is skipped.

--check only looks up every mutation's text (nothing is changed or built).

--only keeps the mutations given by number (counted from 1 in the list) or
whose file, text or replacement contains one of the other words; the
words are separated by commas.

The exit status is 0 when every counted mutation was caught, 1 otherwise.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Mutation:
    def __init__(self, number, line_no, path, text, replacement, area):
        self.number = number
        self.line_no = line_no  # in the list
        self.path = path
        self.text = text
        self.replacement = replacement
        self.area = area
        self.result = None
        self.where = None  # line in the source file
        self.failed = []  # the tests that failed

    def label(self):
        where = f"{self.path}:{self.where}" if self.where else self.path
        return f"#{self.number} {where}  `{self.text}` -> `{self.replacement}`"


def parse_list(path):
    mutations, area, problems = [], None, []
    with open(path, encoding="utf-8") as f:
        for line_no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            if stripped.startswith("area "):
                words = stripped.split()
                if len(words) < 2:
                    problems.append(f"{path}:{line_no}: area without a target")
                    continue
                area = (words[1], " ".join(words[2:]) or "*")
                continue
            fields = re.split(r" @@(?: |$)", line.rstrip())
            if len(fields) != 3:
                problems.append(f"{path}:{line_no}: want FILE @@ TEXT @@ REPLACEMENT")
                continue
            if area is None:
                problems.append(f"{path}:{line_no}: mutation before the first area line")
                continue
            file, text, replacement = (x.strip() for x in fields)
            mutations.append(Mutation(len(mutations) + 1, line_no, file, text, replacement, area))
    return mutations, problems


def run(cmd, timeout=None, log=None):
    """Runs a command in its own process group; returns (status, output),
    status None when the time limit ran out (the group is then killed)."""
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True,
                            cwd=TOP, text=True, errors="replace")
    try:
        out, _ = proc.communicate(timeout=timeout)
        return proc.returncode, out
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        return None, out
    except BaseException:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        raise


class Runner:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.jobs = args.jobs
        self.timeout = args.timeout
        self.binaries = {}

    def build_area(self, area):
        target = area[0]
        cmd = ["ninja", "-C", self.build, f"-j{self.jobs}"]
        if target != "ctest":
            cmd.append(target)
        status, out = run(cmd)
        return status == 0, out

    def binary(self, target):
        if target not in self.binaries:
            found = None
            for root, _, files in os.walk(self.build):
                if target in files and os.access(os.path.join(root, target), os.X_OK):
                    found = os.path.join(root, target)
                    break
            self.binaries[target] = found
        return self.binaries[target]

    def test_area(self, area):
        """(passed, timed_out, output)"""
        target, pattern = area
        if target == "ctest":
            cmd = ["ctest", "--test-dir", self.build, "-R", pattern, f"-j{self.jobs}", "--timeout",
                   str(self.timeout), "--stop-on-failure"]
        else:
            exe = self.binary(target)
            if not exe:
                return False, False, f"no program {target} under {self.build}"
            cmd = [exe, f"--gtest_filter={pattern}", "--gtest_brief=1"]
        env_timeout = self.timeout + 30 if target == "ctest" else self.timeout
        status, out = run(cmd, timeout=env_timeout)
        if status is None:
            return False, True, out
        # ctest marks its own time-outs in the summary.
        timed_out = target == "ctest" and "Timeout" in out
        return status == 0, timed_out, out


def failed_tests(out):
    """Names of the failing tests in a GoogleTest or CTest output."""
    names = []
    for line in out.splitlines():
        found = re.match(r"\[  FAILED  \] (\S+)", line) or re.match(r"\s*\d+ - (\S+) \(", line)
        if found and found.group(1) not in names and not found.group(1)[0].isdigit():
            names.append(found.group(1))
    return names


def apply(m, write=True):
    """The file's original bytes, or an error text."""
    full = os.path.join(TOP, m.path)
    try:
        with open(full, "rb") as f:
            original = f.read()
    except OSError as e:
        return None, f"cannot read: {e}"
    text = original.decode("utf-8")
    count = text.count(m.text)
    if count != 1:
        return None, f"text found {count} times"
    at = text.index(m.text)
    if "\n" in m.text:
        return None, "text spans lines"
    m.where = text.count("\n", 0, at) + 1
    changed = text[:at] + m.replacement + text[at + len(m.text):]
    if not write:
        return original, None
    with open(full, "wb") as f:
        f.write(changed.encode("utf-8"))
    return original, None


def restore(m, original):
    full = os.path.join(TOP, m.path)
    with open(full, "wb") as f:
        f.write(original)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("list", nargs="?", default=os.path.join(TOP, "scripts", "mutations.txt"))
    ap.add_argument("--build", default=os.path.join(TOP, "build"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=int, default=300, help="seconds per test run")
    ap.add_argument("--only", default="")
    ap.add_argument("--no-baseline", action="store_true")
    ap.add_argument("--check", action="store_true", help="only look up the texts")
    args = ap.parse_args()

    if not os.path.exists(os.path.join(args.build, "build.ninja")):
        sys.exit(f"{args.build}: no ninja build folder (configure one with -G Ninja first)")
    mutations, problems = parse_list(args.list)
    for p in problems:
        print(p)
    if problems:
        sys.exit(2)
    if args.only:
        words = [w.strip() for w in args.only.split(",") if w.strip()]
        numbers = {int(w) for w in words if w.isdigit()}
        texts = [w for w in words if not w.isdigit()]
        mutations = [m for m in mutations
                     if m.number in numbers or any(w in f"{m.path} {m.text} {m.replacement}" for w in texts)]

    if args.check:
        bad = 0
        for m in mutations:
            _, error = apply(m, write=False)
            if error:
                bad += 1
                print(f"ERROR {m.label()}: {error}")
        print(f"{len(mutations)} mutations, {bad} not applicable")
        return 1 if bad else 0

    # Terminating signals unwind through the finally blocks below, so the
    # file being changed is always put back.
    def stop(signum, _frame):
        raise KeyboardInterrupt(f"signal {signum}")

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)

    runner = Runner(args)
    broken = set()
    if not args.no_baseline:
        for area in dict.fromkeys(m.area for m in mutations):
            ok, out = runner.build_area(area)
            passed = ok and runner.test_area(area)[0]
            print(f"baseline {' '.join(area)}: {'passes' if passed else 'FAILS (area skipped)'}", flush=True)
            if not passed:
                broken.add(area)
                print(out[-2000:])

    started = time.time()
    for m in mutations:
        if m.area in broken:
            m.result = "skipped"
            continue
        original, error = apply(m)
        if error:
            m.result = f"not applied ({error})"
            print(f"{'ERROR':8} {m.label()}: {error}", flush=True)
            continue
        try:
            ok, _ = runner.build_area(m.area)
            if not ok:
                m.result = "no build"
            else:
                passed, timed_out, out = runner.test_area(m.area)
                m.result = "missed" if passed else ("caught" if not timed_out else "caught (time)")
                m.failed = failed_tests(out)
        finally:
            restore(m, original)
        by = f"  [{', '.join(m.failed[:3])}{' ...' if len(m.failed) > 3 else ''}]" if m.failed else ""
        print(f"{m.result:8} {m.label()}{by}", flush=True)

    counted = [m for m in mutations if m.result in ("caught", "caught (time)", "missed")]
    caught = [m for m in counted if m.result != "missed"]
    print()
    print(f"{len(caught)} of {len(counted)} mutations caught"
          f" ({len(mutations) - len(counted)} not counted), {time.time() - started:.0f} s")
    for m in mutations:
        if m.result == "missed":
            print(f"  missed: {m.label()}")
    for m in mutations:
        if m.result not in ("caught", "caught (time)", "missed"):
            print(f"  {m.result}: {m.label()}")
    # Leave the build matching the tree again.
    for area in dict.fromkeys(m.area for m in mutations if m.result != "skipped"):
        runner.build_area(area)
    return 0 if len(caught) == len(counted) else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        print("\ninterrupted; the file being changed was put back", file=sys.stderr)
        sys.exit(130)
