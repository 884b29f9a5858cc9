#!/usr/bin/env python3
"""Puts small faults into the code one at a time and tells whether the tests
of the code's area notice them.

Usage (from anywhere, with a configured build folder):
    scripts/mutate.py [--build DIR] [--jobs N] [--timeout S] [--only WORDS]
                      [--no-baseline] [--check] [LIST]
    scripts/mutate.py --draw N [--seed S] [--libraries WORDS] [--shard K/M]
                      [--reasons FILE] [--build DIR] [--jobs N] [--timeout S]
                      [--no-baseline] [--check]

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
A mutation whose text is not found exactly once fails the run before
anything is built: the list must follow the code.

--only keeps the mutations given by number (counted from 1 in the list) or
whose file, text or replacement contains one of the other words; the
words are separated by commas.

The exit status is 0 when every counted mutation was caught, 1 otherwise.

--draw N picks the places itself instead of reading a list: it walks the
.cpp files of every library (the table LIBRARIES below: its folders and its
test programs), finds the places where one of these small faults applies

    bound    a comparison's boundary: < and <=, > and >= exchanged
    negate   the condition of an if or while negated
    sign     a binary + made - and - made +
    const    an integer constant made one larger or smaller
    swap     two neighbouring arguments of a call, both plain names or
             both numbers, exchanged
    drop     a statement of its own line that assigns or calls dropped
    return   return 1 made return 0

(comments, strings and preprocessor lines are passed over) and draws N of
them, each library's share in proportion to its lines of code, with the
random numbers of --seed (default 1): the same seed on the same code draws
the same places. --libraries keeps the drawn places of the named libraries,
--only those whose FILE:LINE or label holds one of the words (separated by
commas); --shard K/M the K-th of every M, so that M runs in M worktrees (each with
its own build folder) share one draw. Each mutant is built with the
library's test programs, which then run one after the other until one
fails; the result lines are those of the list, with the library and the
kind of fault, and a table per library closes the run.

A mutant that no test can notice because it gives the same behaviour is
written into the file of reasons (--reasons, default
scripts/mutants-equivalent.txt) as

    # why the behaviour is the same (one or more comment lines)
    FILE @@ LINE AS IT STANDS @@ LINE AS THE MUTANT HAS IT

(lines without their leading blanks; FILE:LINE where the line's text stands
more than once in the file; the comment lines above an entry, up to the
previous entry or blank line, are its reason). Such a mutant is
counted as "equivalent" and not run, so a run reports only new misses.
Every missed mutant is printed in that form. An entry whose line is no
longer in the file fails the run, as does an entry without a reason.
"""

import argparse
import os
import random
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
        # A drawn mutant needs one failing test: the rest is not run.
        self.fail_fast = bool(args.draw)

    def build_area(self, area):
        target = area[0]
        cmd = ["ninja", "-C", self.build, f"-j{self.jobs}"]
        if target != "ctest":
            cmd.append(target)
        status, out = run(cmd)
        return status == 0, out

    def build_targets(self, targets):
        status, out = run(["ninja", "-C", self.build, f"-j{self.jobs}"] + targets)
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
            if self.fail_fast:
                cmd.append("--gtest_fail_fast")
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


# ---- Places drawn by the program -------------------------------------------------

# Each library: its source folders (relative to the tree's top), the folders
# below them that belong to another library or to no program, and the test
# programs (CMake target, GoogleTest filter) that must notice its faults.
LIBRARIES = {
    "base": (["base"], [], [("test_base", "*")]),
    "platform": (["platform"], ["platform/entry"], [("test_platform", "*")]),
    "tovak": (["tovak"], [], [("test_tovak", "*")]),
    # The comparisons with other programs' files take most of the time: last.
    "pictures": (["pictures"], ["pictures/show"],
                 [("test_pictures", "-*Interop*:AnimFlcFiles.*"), ("test_pictures", "*Interop*:AnimFlcFiles.*")]),
    "picture_show": (["pictures/show"], [], [("test_picture_show", "*")]),
    "objects": (["objects"], [], [("test_objects", "*")]),
    "object_editors": (["object_editors"], [], [("test_object_editors", "*")]),
    "geometry": (["geometry"], ["geometry/fontgen"], [("test_geometry", "*")]),
    "animation": (["animation"], [], [("test_animation", "*"), ("test_modeler_render", "*")]),
    "renderer": (["renderer"], ["renderer/prog"], [("test_renderer", "*")]),
    "kalto": (["renderer/prog"], [], [("test_kalto", "*")]),
    "modeler": (["modeler"], [],
                [("test_modeler_render", "*"), ("test_modeler_tools", "*"), ("test_modeler", "*")]),
    "setup": (["setup"], [], [("test_setup", "*")]),
}

KEYWORDS = {"return", "if", "while", "for", "switch", "sizeof", "delete", "new", "case", "else", "do", "goto",
            "throw", "static_assert", "using", "typedef", "namespace", "template", "operator"}


class Place:
    def __init__(self, library, path, line_no, line, start, end, replacement, kind):
        self.library = library
        self.path = path
        self.line_no = line_no
        self.line = line  # the whole line as it stands
        self.start, self.end = start, end  # the span replaced
        self.replacement = replacement
        self.kind = kind
        self.result = None
        self.failed = []

    def mutated_line(self):
        return self.line[:self.start] + self.replacement + self.line[self.end:]

    def label(self):
        return (f"[{self.library}] {self.path}:{self.line_no} {self.kind}: "
                f"`{self.line[self.start:self.end]}` -> `{self.replacement}`")


def library_files(library):
    folders, excluded, _ = LIBRARIES[library]
    files = []
    for folder in folders:
        for root, dirs, names in os.walk(os.path.join(TOP, folder)):
            rel = os.path.relpath(root, TOP)
            dirs[:] = sorted(d for d in dirs if os.path.join(rel, d) not in excluded)
            files += [os.path.join(rel, n) for n in sorted(names) if n.endswith((".cpp", ".c"))]
    return sorted(files)


def code_only(lines):
    """The lines with comments blanked and the insides of strings and
    characters replaced by '_' (the same length, so columns stay)."""
    out, in_block = [], False
    for line in lines:
        masked, i, n = [], 0, len(line)
        while i < n:
            if in_block:
                end = line.find("*/", i)
                if end < 0:
                    masked.append(" " * (n - i))
                    i = n
                else:
                    masked.append(" " * (end + 2 - i))
                    i = end + 2
                    in_block = False
                continue
            c = line[i]
            if line.startswith("//", i):
                masked.append(" " * (n - i))
                break
            if line.startswith("/*", i):
                in_block = True
                masked.append("  ")
                i += 2
                continue
            if c in "\"'":
                j = i + 1
                while j < n and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                j = min(j, n - 1)
                masked.append(c + "_" * (j - i - 1) + line[j])
                i = j + 1
                continue
            masked.append(c)
            i += 1
        out.append("".join(masked))
    return out


def closing(text, open_at):
    """Index of the parenthesis closing the one at open_at, or -1."""
    depth = 0
    for k in range(open_at, len(text)):
        if text[k] == "(":
            depth += 1
        elif text[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def split_arguments(text, open_at, close_at):
    """(start, end) of each top-level argument between the parentheses."""
    spans, depth, begin = [], 0, open_at + 1
    for k in range(open_at + 1, close_at):
        if text[k] in "([{":
            depth += 1
        elif text[k] in ")]}":
            depth -= 1
        elif text[k] == "," and depth == 0:
            spans.append((begin, k))
            begin = k + 1
    spans.append((begin, close_at))
    return spans


NAME = re.compile(r"[A-Za-z_]\w*(?:(?:\.|->)[A-Za-z_]\w*)*")
NUMBER = re.compile(r"-?\d+(?:\.\d+)?f?")
LVALUE = r"\*?[A-Za-z_][\w.\->\[\]]*"
ASSIGN = re.compile(LVALUE + r"\s*(?:=|\+=|-=|\*=|/=|%=|\|=|&=|\^=|<<=|>>=)\s.*;$")
STEP = re.compile(r"(?:" + LVALUE + r"(?:\+\+|--)|(?:\+\+|--)" + LVALUE + r");$")
CALL = re.compile(r"([A-Za-z_][\w:.\->]*)\(.*\);$")
ARRAY_DECLARATION = re.compile(r"^\s*(?:static\s+|const\s+|constexpr\s+)*[\w:]+[\s*&]+\w+\[")


def places_of_line(library, path, line_no, line, code, previous_code):
    """Every place of one line where a fault applies."""
    found = []
    stripped = code.strip()
    if not stripped or stripped.startswith("#"):
        return found

    def add(start, end, replacement, kind):
        found.append(Place(library, path, line_no, line, start, end, replacement, kind))

    for m in re.finditer(r"(?<=\s)(<=|>=|<|>)(?=\s)", code):
        add(m.start(), m.end(), {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}[m.group(1)], "bound")
    for m in re.finditer(r"\b(if|while) \(", code):
        close = closing(code, m.end() - 1)
        if close > 0:
            add(m.end(), close, "!(" + line[m.end():close] + ")", "negate")
    for m in re.finditer(r"(?<=\s)([+-])(?=\s)", code):
        add(m.start(), m.end(), "-" if m.group(1) == "+" else "+", "sign")
    declaration = ARRAY_DECLARATION.match(code)
    for m in re.finditer(r"(?<![\w.])(\d+)([uUlL]*)(?![\w.])", code):
        if declaration and code[m.start() - 1:m.start()] == "[" and code[m.end():m.end() + 1] == "]":
            continue  # an array's size
        value = int(m.group(1))
        step = 1 if (line_no * 7 + m.start()) % 2 == 0 or value == 0 else -1
        add(m.start(1), m.end(1), str(value + step), "const")
    for m in re.finditer(r"\b([A-Za-z_]\w*)\(", code):
        if m.group(1) in KEYWORDS:
            continue
        close = closing(code, m.end() - 1)
        if close < 0:
            continue
        spans = split_arguments(code, m.end() - 1, close)
        for (a0, a1), (b0, b1) in zip(spans, spans[1:]):
            a, b = code[a0:a1].strip(), code[b0:b1].strip()
            same_kind = (NAME.fullmatch(a) and NAME.fullmatch(b)) or (NUMBER.fullmatch(a) and NUMBER.fullmatch(b))
            if not same_kind or a == b:
                continue
            a0 += len(code[a0:a1]) - len(code[a0:a1].lstrip())
            b1 -= len(code[b0:b1]) - len(code[b0:b1].rstrip())
            add(a0, b1, line[b0:b1].strip() + ", " + line[a0:a1].strip(), "swap")
    # A statement alone on its line, not the body of an if, else or loop
    # without braces: dropped.
    first_word = re.match(r"[A-Za-z_]\w*", stripped)
    alone = previous_code.endswith((";", "{", "}", ":")) or previous_code == ""
    if alone and not (first_word and first_word.group(0) in KEYWORDS):
        call = CALL.fullmatch(stripped)
        if ASSIGN.fullmatch(stripped) or STEP.fullmatch(stripped) or (
                call and closing(stripped, stripped.index("(")) == len(stripped) - 2):
            start = len(line) - len(line.lstrip())
            add(start, len(line.rstrip()), "", "drop")
    for m in re.finditer(r"\breturn 1;", code):
        add(m.start(), m.end(), "return 0;", "return")
    return found


def find_places(library):
    places, lines_of_code = [], 0
    for path in library_files(library):
        with open(os.path.join(TOP, path), encoding="utf-8") as f:
            lines = f.read().split("\n")
        code = code_only(lines)
        previous = ""
        for k, (line, c) in enumerate(zip(lines, code)):
            if c.strip():
                lines_of_code += 1
            places += places_of_line(library, path, k + 1, line, c, previous)
            if c.strip():
                previous = c.strip()
    return places, lines_of_code


def draw(count, seed):
    """The drawn places of every library: shares in proportion to the
    libraries' lines of code (largest remainders), each library's places
    drawn with a random sequence of its own from the seed."""
    found = {lib: find_places(lib) for lib in LIBRARIES}
    total = sum(n for _, n in found.values())
    exact = {lib: count * n / total for lib, (_, n) in found.items()}
    shares = {lib: int(x) for lib, x in exact.items()}
    for lib in sorted(exact, key=lambda lib: (shares[lib] - exact[lib], lib))[:count - sum(shares.values())]:
        shares[lib] += 1
    drawn = []
    for lib in LIBRARIES:
        places = found[lib][0]
        rng = random.Random(f"{seed}:{lib}")
        chosen = rng.sample(range(len(places)), min(shares[lib], len(places)))
        drawn += [places[k] for k in sorted(chosen)]
    # Run in an order of their own, so that a run cut short has tried every
    # library about as far.
    random.Random(f"{seed}:order").shuffle(drawn)
    return drawn, found


def read_reasons(path):
    """The entries of the file of reasons (path, line number or None, line,
    mutated line, entry's line in the file), and the problems found."""
    entries, problems, comment = [], [], []
    if not os.path.exists(path):
        return entries, problems
    with open(path, encoding="utf-8") as f:
        for line_no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip():
                comment = []
                continue
            if line.lstrip().startswith("#"):
                comment.append(line.lstrip("# ").rstrip())
                continue
            fields = [x.strip() for x in re.split(r" @@(?: |$)", line.rstrip())]
            if len(fields) != 3:
                problems.append(f"{path}:{line_no}: want FILE @@ LINE @@ MUTATED LINE")
                continue
            if not comment:
                problems.append(f"{path}:{line_no}: an entry without a reason")
            where = re.fullmatch(r"(.*):(\d+)", fields[0])
            file, at = (where.group(1), int(where.group(2))) if where else (fields[0], None)
            entries.append((file, at, fields[1], fields[2], line_no))
    return entries, problems


def has_reason(p, entries):
    text, mutated = p.line.strip(), p.mutated_line().strip()
    return any(e[0] == p.path and e[2] == text and e[3] == mutated and e[1] in (None, p.line_no) for e in entries)


def reason_line(p):
    """The place as an entry of the file of reasons: FILE:LINE when the line's
    text stands more than once in the file."""
    with open(os.path.join(TOP, p.path), encoding="utf-8") as f:
        same = sum(1 for line in f if line.strip() == p.line.strip())
    where = f"{p.path}:{p.line_no}" if same > 1 else p.path
    return f"{where} @@ {p.line.strip()} @@ {p.mutated_line().strip()}"


def run_places(drawn, broken, reasons, runner):
    for p in drawn:
        if p.library in broken:
            p.result = "skipped"
            continue
        if has_reason(p, reasons):
            p.result = "equivalent"
            print(f"{p.result:8} {p.label()}", flush=True)
            continue
        full = os.path.join(TOP, p.path)
        with open(full, "rb") as f:
            original = f.read()
        lines = original.decode("utf-8").split("\n")
        if lines[p.line_no - 1] != p.line:
            p.result = "not applied (the line moved)"
            print(f"{'ERROR':8} {p.label()}", flush=True)
            continue
        lines[p.line_no - 1] = p.mutated_line()
        programs = LIBRARIES[p.library][2]
        try:
            with open(full, "wb") as f:
                f.write("\n".join(lines).encode("utf-8"))
            ok, _ = runner.build_targets([t for t, _ in programs])
            if not ok:
                p.result = "no build"
            else:
                # Set once every program has run: a run cut short leaves
                # the place out.
                result = "missed"
                for area in programs:
                    passed, timed_out, out = runner.test_area(area)
                    if not passed:
                        result = "caught (time)" if timed_out else "caught"
                        p.failed = failed_tests(out) or [area[0]]
                        break
                p.result = result
        finally:
            with open(full, "wb") as f:
                f.write(original)
        by = f"  [{', '.join(p.failed[:3])}{' ...' if len(p.failed) > 3 else ''}]" if p.failed else ""
        print(f"{p.result:8} {p.label()}{by}", flush=True)


def run_drawn(args):
    drawn, found = draw(args.draw, args.seed)
    reasons, problems = read_reasons(args.reasons)
    every_place = [p for places, _ in found.values() for p in places]
    for e in reasons:
        if not any(has_reason(p, [e]) for p in every_place if p.path == e[0]):
            problems.append(f"{args.reasons}:{e[4]}: no such place in the code any more: {e[0]} @@ {e[2]}")
    for p in problems:
        print(p)
    if problems:
        return 2
    if args.libraries:
        keep = {w.strip() for w in args.libraries.split(",") if w.strip()}
        unknown = keep - set(LIBRARIES)
        if unknown:
            print(f"unknown libraries: {', '.join(sorted(unknown))} (known: {', '.join(LIBRARIES)})")
            return 2
        drawn = [p for p in drawn if p.library in keep]
    if args.shard:
        k, m = (int(x) for x in args.shard.split("/"))
        drawn = [p for i, p in enumerate(drawn) if i % m == k - 1]
    if args.only:
        words = [w.strip() for w in args.only.split(",") if w.strip()]
        drawn = [p for p in drawn if any(w in f"{p.path}:{p.line_no} {p.label()}" for w in words)]
    print(f"seed {args.seed}: {len(drawn)} places drawn of "
          f"{sum(len(places) for places, _ in found.values())}", flush=True)
    if args.check:
        for p in drawn:
            print(f"{'reason' if has_reason(p, reasons) else 'drawn':8} {p.label()}")
        return 0

    def stop(signum, _frame):
        raise KeyboardInterrupt(f"signal {signum}")

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)

    runner = Runner(args)
    broken = set()
    for lib in dict.fromkeys(p.library for p in drawn):
        if args.no_baseline:
            break
        programs = LIBRARIES[lib][2]
        ok, out = runner.build_targets([t for t, _ in programs])
        passed = ok and all(runner.test_area(area)[0] for area in programs)
        print(f"baseline {lib}: {'passes' if passed else 'FAILS (library skipped)'}", flush=True)
        if not passed:
            broken.add(lib)
            print(out[-2000:])

    started = time.time()
    try:
        run_places(drawn, broken, reasons, runner)
    except KeyboardInterrupt:
        print("\ninterrupted: the places not run yet are left out of the table", flush=True)

    print()
    print(f"{'library':16}{'drawn':>7}{'no build':>10}{'caught':>8}{'equiv.':>8}{'missed':>8}{'caught %':>10}")
    for lib in LIBRARIES:
        mine = [p for p in drawn if p.library == lib and p.result]
        if not mine:
            continue
        caught = sum(1 for p in mine if p.result and p.result.startswith("caught"))
        equivalent = sum(1 for p in mine if p.result == "equivalent")
        missed = sum(1 for p in mine if p.result == "missed")
        no_build = sum(1 for p in mine if p.result == "no build")
        share = f"{100.0 * caught / (caught + missed):.0f}" if caught + missed else "-"
        print(f"{lib:16}{len(mine):>7}{no_build:>10}{caught:>8}{equivalent:>8}{missed:>8}{share:>10}")
    print(f"{time.time() - started:.0f} s")
    missed = [p for p in drawn if p.result == "missed"]
    if missed:
        print("\nmissed (for the file of reasons when the behaviour is the same):")
        for p in missed:
            print(f"  {reason_line(p)}")
    for p in drawn:
        if p.result and p.result not in ("caught", "caught (time)", "missed", "equivalent", "no build"):
            print(f"  {p.result}: {p.label()}")
    for lib in dict.fromkeys(p.library for p in drawn if p.result and p.result != "skipped"):
        runner.build_targets([t for t, _ in LIBRARIES[lib][2]])
    return 1 if missed else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("list", nargs="?", default=os.path.join(TOP, "scripts", "mutations.txt"))
    ap.add_argument("--build", default=os.path.join(TOP, "build"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=int, default=300, help="seconds per test run")
    ap.add_argument("--only", default="")
    ap.add_argument("--no-baseline", action="store_true")
    ap.add_argument("--check", action="store_true", help="only look up the texts (list the drawn places)")
    ap.add_argument("--draw", type=int, default=0, help="draw N places instead of reading a list")
    ap.add_argument("--seed", default="1")
    ap.add_argument("--libraries", default="")
    ap.add_argument("--shard", default="", help="K/M: the K-th of every M drawn places")
    ap.add_argument("--reasons", default=os.path.join(TOP, "scripts", "mutants-equivalent.txt"))
    args = ap.parse_args()

    if not args.check and not os.path.exists(os.path.join(args.build, "build.ninja")):
        sys.exit(f"{args.build}: no ninja build folder (configure one with -G Ninja first)")
    if args.draw:
        return run_drawn(args)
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

    bad = 0
    for m in mutations:
        _, error = apply(m, write=False)
        if error:
            bad += 1
            print(f"ERROR {m.label()}: {error}")
    if args.check or bad:
        print(f"{len(mutations)} mutations, {bad} not applicable")
        return 2 if bad else 0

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
