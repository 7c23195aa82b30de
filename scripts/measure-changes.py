#!/usr/bin/env python3
"""Measures what `brevoli --changed-since` prints of real changes, against ctags and git diff.

Run by hand (not in the test suite), like the system-headers check:

    scripts/measure-changes.py --repo ~/src/zlib --repo ~/src/redis \
        --brevoli build/default/src/brevoli [--brevoli /path/to/other/brevoli]

For each repository it clones a scratch copy under --work (never touching the repository
given), picks commits spread over its first-parent history and, for each distance N of --back
(1, 5, 20, 100 commits), the C and C++ files changed between C~N and C (at most --files of
them per commit). With C checked out, each program given runs

    brevoli --text OUT --toc --line-numbers --changed-since C~N FILE

and the pages are compared with

- `ctags --output-format=json --fields=+ne` for the function boundaries (start..end), a
  function defined inside a class, structure or union not counted as one of the file's;
- `git diff -U0 C~N C -- FILE` for the added or changed lines, the deletions and the lines
  deleted.

A program that prints the deleted lines as rows of their own (one whose --help offers
--no-deleted) runs twice: with --no-deleted for every measure but the last, where only the
place of deleted lines is ticked, as a program without deleted rows prints it, and without it
for the deleted lines themselves. Both forms of the contents are read: entries that end with
« page 12 » and entries that end with a page's label, the file's title and its number
(« src/file.c 3 »), with or without « (modifiée) » or « (nouvelle) ».

Reported, per program: the share of changed functions (holding an added or changed line, or a
deletion after their first line) printed whole (every non-blank line from start to end);
changed lines printed without their `|` mark; deletions without their `-` tick; deleted lines
not shown: a line of the revision that git diff deletes and that no `-` row prints with its old
number and its text (tabs expanded as the program expands the file's), between the listing
lines around its place, in its run's order (a deletion inside a `//--` ... `//++` portion left
out); `-` rows that are no deleted line; contents entries that are no function of ctags;
functions printed whole that the contents leave out (lambdas, which ctags lists as functions,
left out; names compared without blanks, scope or a specialisation's template arguments).
--verbose lists every fault with its commit and file.
"""

import argparse
import bisect
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE_EXTENSIONS = (".c", ".h", ".cc", ".cpp", ".cxx", ".hh", ".hpp", ".hxx")
ROW = re.compile(r"^(.)\s*(\d+)(?: (.*))?$")
# A function's entry: its name, a blank, dots, a blank and « page 12 », or the page's label
# (« src/file.c 3 ») in the contents that name pages by label; « - » for a page left out.
ENTRY = re.compile(r"^    (\S.*) \.+ (?:\S.* )?(?:\d+|-)$")
NOTICE = "//-- Brevoli : "
NOTICE_RANGE = re.compile(r"lignes (\d+) à (\d+)")
CONTENTS = "Table des matières"


class Row:
    """A printed row: its mark column, its number and its text."""

    def __init__(self, mark, number, text, first):
        self.mark, self.number, self.text = mark, number, text
        self.notice = text.startswith(NOTICE)
        self.first = first  # the first row of its page

    def last(self):
        """Returns the last line the row stands for: a notice's whole run, else its number."""
        match = NOTICE_RANGE.search(self.text) if self.notice else None
        return int(match.group(2)) if match else self.number

    def __str__(self):
        return f"{self.mark}{self.number} {self.text!r}"


class Hunk:
    """A hunk of `git diff -U0`: the lines it deletes (from old_start) and the new side."""

    def __init__(self, old_start, new_start, new_count):
        self.old_start, self.new_start, self.new_count = old_start, new_start, new_count
        self.old_lines = []

    def place(self):
        """Returns the new line the deleted lines stand before (the line count + 1 at the end)."""
        return self.new_start if self.new_count else self.new_start + 1


def git(repo, *args):
    return git_bytes(repo, *args).decode("utf-8", errors="replace")


def git_bytes(repo, *args):
    # Bytes, so that a carriage return stays in the line it belongs to.
    return subprocess.run(["git", "-C", repo, *args], capture_output=True, check=True).stdout


def pick_pairs(repo, tip, backs, commits, files_per_commit):
    """Returns (commit, back, path) triples spread over the first-parent history of tip."""
    history = git(repo, "rev-list", "--first-parent", tip).split()
    pairs = []
    for back in backs:
        usable = history[: max(0, len(history) - back)]
        if not usable:
            continue
        step = max(1, len(usable) // commits)
        chosen = 0
        for index in range(0, len(usable), step):
            commit = usable[index]
            try:
                names = git(repo, "diff", "--name-only", "--diff-filter=AM",
                            f"{commit}~{back}", commit).split("\n")
            except subprocess.CalledProcessError:
                continue
            sources = [n for n in names if n.endswith(SOURCE_EXTENSIONS)]
            if not sources:
                continue
            for path in sources[:files_per_commit]:
                pairs.append((commit, back, path))
            chosen += 1
            if chosen >= commits:
                break
    return pairs


def diff_hunks(repo, commit, back, path):
    """Returns the hunks of `git diff -U0` between commit~back and commit for path."""
    text = git(repo, "diff", "-U0", "--no-color", f"{commit}~{back}", commit, "--", path)
    hunks = []
    for line in text.split("\n"):
        match = re.match(r"@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@", line)
        if match:
            hunks.append(Hunk(int(match.group(1)), int(match.group(3)),
                              int(match.group(4)) if match.group(4) is not None else 1))
        elif hunks and line.startswith("-"):
            hunks[-1].old_lines.append(line[1:])
    return hunks


def diff_changes(hunks):
    """Returns the added or changed lines (new side) and the deletions (the new line after)."""
    changed, deletions = set(), []
    for hunk in hunks:
        if hunk.new_count == 0:
            deletions.append(hunk.new_start + 1)  # deleted after line new_start
        else:
            changed.update(range(hunk.new_start, hunk.new_start + hunk.new_count))
    return changed, deletions


def ctags_functions(file_path):
    """Returns the file's functions at namespace scope as (name, start, end)."""
    result = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+ne", "--c-kinds=fsu", "--c++-kinds=fscu",
         "-o", "-", file_path], capture_output=True, text=True, errors="replace")
    functions, bodies = [], []
    for line in result.stdout.splitlines():
        try:
            tag = json.loads(line)
        except ValueError:
            continue
        if "end" not in tag or "line" not in tag:
            continue
        if tag.get("kind") == "function" and not tag["name"].startswith("__anon"):
            functions.append((plain_name(tag["name"]), tag["line"], tag["end"]))
        elif tag.get("kind") in ("struct", "class", "union"):
            bodies.append((tag["line"], tag["end"]))
    return [f for f in functions
            if not any(b[0] < f[1] and f[2] <= b[1] for b in bodies)]


def read_pages(out_path):
    """Returns the contents entries' names and the listing rows in their order, or None."""
    if not os.path.exists(out_path):
        return None
    with open(out_path, "rb") as handle:
        pages = handle.read().decode("utf-8", errors="replace").split("\f")
    entries, rows = [], []
    for page in pages:
        lines = page.split("\n")
        if lines and lines[0].startswith(CONTENTS):
            for line in lines[2:]:
                match = ENTRY.match(line)
                if match:
                    entries.append(match.group(1))
            continue
        first = True
        for line in lines[2:]:
            match = ROW.match(line)
            if match:
                rows.append(Row(match.group(1), int(match.group(2)), match.group(3) or "", first))
                first = False
    return entries, rows


def run_pages(program, repo, commit, back, file_path, out_path, *options):
    """Runs the program on the file against commit~back; returns read_pages of what it wrote."""
    if os.path.exists(out_path):
        os.remove(out_path)
    subprocess.run([program, "--text", out_path, "--toc", "--line-numbers", "--changed-since",
                    f"{commit}~{back}", *options, file_path], cwd=repo, capture_output=True)
    return read_pages(out_path)


def prints_deleted_rows(program):
    """Returns true when the program prints deleted lines as rows (and offers --no-deleted)."""
    result = subprocess.run([program, "--help"], capture_output=True)
    return b"--no-deleted" in result.stdout


def tab_width(rows, file_lines):
    """Returns the tab stops the program expanded the file's lines to (4 when none tells)."""
    for row in rows:
        if row.mark == "-" or row.notice or row.number > len(file_lines):
            continue
        line = file_lines[row.number - 1]
        if "\t" in line.rstrip():
            widths = [w for w in range(1, 17) if line.expandtabs(w).rstrip() == row.text.rstrip()]
            if widths:
                return widths[0]
    return 4


def hidden_lines(file_lines):
    """Returns the numbers of the lines inside the file's //-- ... //++ portions."""
    hidden, inside = set(), False
    for number, line in enumerate(file_lines, 1):
        marker = line.strip()
        if marker == "//--":
            inside = True
        if inside:
            hidden.add(number)
        if marker == "//++":
            inside = False
    return hidden


def plain_name(name):
    """Returns a function's name as both sides write it: no blanks, scope nor template
    arguments of a specialisation ("operator <<" and "operator<<", "f<char>" and "f")."""
    name = name.replace(" ", "")
    if not name.startswith("operator") and "::operator" not in name:
        name = re.sub(r"<.*>$", "", name)
    return name.split("::")[-1] if "::operator" not in name else name[name.index("operator"):]


def entry_name(entry):
    """Returns the function name of a contents entry: no change word, parameters nor scope."""
    entry = re.sub(r" \((modifiée|nouvelle)\)$", "", entry)
    entry = re.sub(r"\((?!\)\().*$", "", entry) if not re.search(r"operator\s*\(\)", entry) \
        else re.sub(r"(operator\s*\(\))\(.*$", r"\1", entry)
    return plain_name(entry.strip())


class Tally:
    def __init__(self, deleted_rows):
        self.deleted_rows = deleted_rows
        self.pairs = 0
        self.failed = 0
        self.changed_functions = 0
        self.whole = 0
        self.changed_lines = 0
        self.unmarked = 0
        self.deletions = 0
        self.unticked = 0
        self.deleted_lines = 0
        self.not_shown = 0
        self.hidden_deleted = 0
        self.deleted_printed = 0
        self.stray_deleted = 0
        self.entries = 0
        self.not_functions = 0
        self.printed_whole = 0
        self.not_listed = 0
        self.faults = []

    def report(self, name):
        share = 100.0 * self.whole / self.changed_functions if self.changed_functions else 100.0
        print(f"{name}: {self.pairs} pairs ({self.failed} without pages)")
        print(f"  changed functions printed whole: {self.whole}/{self.changed_functions}"
              f" ({share:.2f} %)")
        print(f"  changed lines without mark: {self.unmarked}/{self.changed_lines}")
        print(f"  deletions without tick: {self.unticked}/{self.deletions}")
        if self.deleted_rows:
            print(f"  deleted lines not shown: {self.not_shown}/{self.deleted_lines}"
                  f" ({self.hidden_deleted} in hidden portions left out)")
            print(f"  deleted rows of no deleted line: {self.stray_deleted}/{self.deleted_printed}")
        else:
            print("  deleted lines not shown: - (deleted lines not printed)")
        print(f"  contents entries that are no function: {self.not_functions}/{self.entries}")
        print(f"  functions printed whole not listed: {self.not_listed}/{self.printed_whole}")


def measure_marks(where, entries, rows, file_lines, changed, deletions, functions, tally):
    """Counts the marks, ticks, functions printed whole and contents entries of one pair."""
    listing = [row for row in rows if not row.notice]
    printed = {row.number for row in listing}
    marks = {}
    for row in listing:
        marks.setdefault(row.number, set()).add(row.mark)
    numbers = sorted(printed)

    def blank(number):
        return number - 1 >= len(file_lines) or not file_lines[number - 1].strip()

    def dropped(number):
        # A blank line or a page break the listing does not print of its own.
        return blank(number) or file_lines[number - 1].strip() == "////"

    def whole(start, end):
        return all(n in printed or blank(n) for n in range(start, end + 1))

    def carried(number):
        """Returns the marks a line the listing drops gives to a row printed: a blank merged
        under the blank printed above it, a blank or `////` at a page's head to the page's first
        row, blank lines at the end to the last row."""
        found = set()
        at = bisect.bisect_left(numbers, number)
        if at > 0:
            above = numbers[at - 1]
            if all(blank(n) for n in range(above, number + 1)) or at == len(numbers):
                found |= marks[above]
        if at < len(numbers):
            below = next(row for row in listing if row.number == numbers[at])
            if below.first and all(dropped(n) for n in range(number, below.number)):
                found |= marks[below.number]
        return found

    for number in sorted(changed):
        tally.changed_lines += 1
        shown = marks.get(number, set()) if number in printed else \
            (carried(number) if dropped(number) else set())
        if "|" not in shown:
            tally.unmarked += 1
            tally.faults.append(f"{where}: line {number} changed, no mark")
    for after in deletions:
        tally.deletions += 1
        shown = marks.get(after, set()) if after in printed else carried(after)
        if "-" not in shown:
            tally.unticked += 1
            tally.faults.append(f"{where}: deletion before line {after}, no tick")

    names = {name for name, _, _ in functions}
    listed = {entry_name(entry) for entry in entries}
    for entry in entries:
        tally.entries += 1
        if entry_name(entry) not in names:
            tally.not_functions += 1
            tally.faults.append(f"{where}: contents entry {entry!r} is no function")
    for name, start, end in functions:
        holds = any(start <= n <= end for n in changed) or any(start < n <= end for n in deletions)
        is_whole = whole(start, end)
        if holds:
            tally.changed_functions += 1
            if is_whole:
                tally.whole += 1
            else:
                tally.faults.append(f"{where}: changed {name} ({start}-{end}) printed cut")
        if is_whole:
            tally.printed_whole += 1
            if name not in listed:
                tally.not_listed += 1
                tally.faults.append(f"{where}: {name} ({start}-{end}) printed whole, not listed")


def measure_deleted(where, rows, file_lines, hunks, tally):
    """Counts the deleted lines of git diff that no `-` row shows with its old number and text
    between the listing rows around its place, and the `-` rows that show no deleted line."""
    width = tab_width(rows, file_lines)
    hidden = hidden_lines(file_lines)
    at = {}
    for index, row in enumerate(rows):
        if row.mark == "-":
            tally.deleted_printed += 1
            at.setdefault(row.number, index)
    expected = set()

    def near(index):
        return " / ".join(str(rows[i]) for i in range(max(0, index - 1), min(len(rows), index + 2)))

    for hunk in hunks:
        place = hunk.place()
        count = len(hunk.old_lines)
        for k, old_text in enumerate(hunk.old_lines):
            number = hunk.old_start + k
            expected.add(number)
            if place in hidden:
                tally.hidden_deleted += 1
                continue
            tally.deleted_lines += 1
            index = at.get(number)
            # The listing keeps no blanks at the end of its lines, nor of the deleted ones.
            text = old_text.expandtabs(width).rstrip()
            fault = None
            if index is None:
                listed = [i for i, row in enumerate(rows) if row.mark != "-" and row.number >= place]
                around = f"; around its place: {near(listed[0])}" if listed else ""
                fault = f"not printed{around}"
            elif rows[index].text.rstrip() != text:
                fault = f"printed as {rows[index]}"
            else:
                before = rows[index - 1] if index > 0 else None
                after = rows[index + 1] if index + 1 < len(rows) else None
                first, end = hunk.old_start, hunk.old_start + count

                # A neighbour in order: a row of the same run, or the listing line around.
                placed_before = before is None or (
                    first <= before.number < number if before.mark == "-"
                    else before.last() < place)
                placed_after = after is None or (
                    number < after.number < end if after.mark == "-" else after.number >= place)
                if not (placed_before and placed_after):
                    fault = f"out of place: {near(index)}"
            if fault:
                tally.not_shown += 1
                tally.faults.append(f"{where}: deleted line {number} {old_text!r}"
                                    f" (before line {place}) {fault}")
    for number, index in sorted(at.items()):
        if number not in expected:
            tally.stray_deleted += 1
            tally.faults.append(f"{where}: row {rows[index]} is no deleted line")


def measure_pair(program, deleted_rows, repo, commit, back, path, out_path, tally, verbose):
    file_path = os.path.join(repo, path)
    where = f"{commit[:7]}~{back} {path}"
    tally.pairs += 1
    # A program that prints deleted rows is measured like one that only ticks their place with
    # --no-deleted, then once more for the deleted rows themselves.
    pages = run_pages(program, repo, commit, back, file_path, out_path,
                      *(["--no-deleted"] if deleted_rows else []))
    with_deleted = run_pages(program, repo, commit, back, file_path, out_path) \
        if deleted_rows else None
    if pages is None or (deleted_rows and with_deleted is None):
        tally.failed += 1
        tally.faults.append(f"{where}: no pages")
    else:
        with open(file_path, "rb") as handle:
            file_lines = handle.read().decode("utf-8", errors="replace").split("\n")
        hunks = diff_hunks(repo, commit, back, path)
        changed, deletions = diff_changes(hunks)
        entries, rows = pages
        measure_marks(where, entries, rows, file_lines, changed, deletions,
                      ctags_functions(file_path), tally)
        if deleted_rows:
            measure_deleted(where, with_deleted[1], file_lines, hunks, tally)
    if verbose:
        for fault in tally.faults:
            print("   ", fault)
        tally.faults.clear()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repo", action="append", required=True, help="a git repository")
    parser.add_argument("--brevoli", action="append", required=True, help="a program to measure")
    parser.add_argument("--back", default="1,5,20,100", help="distances in commits")
    parser.add_argument("--commits", type=int, default=12, help="commits per distance")
    parser.add_argument("--files", type=int, default=4, help="files per commit at most")
    parser.add_argument("--work", default=None, help="scratch folder (a temporary one)")
    parser.add_argument("--verbose", action="store_true", help="list every fault")
    args = parser.parse_args()
    if shutil.which("ctags") is None or "json" not in subprocess.run(
            ["ctags", "--list-features"], capture_output=True, text=True).stdout:
        sys.exit("measure-changes: needs universal-ctags with JSON output (Debian: universal-ctags)")
    backs = [int(b) for b in args.back.split(",")]
    work = args.work or tempfile.mkdtemp(prefix="measure-changes-")
    programs = {program: prints_deleted_rows(program) for program in args.brevoli}
    tallies = {program: Tally(deleted_rows) for program, deleted_rows in programs.items()}
    try:
        for source in args.repo:
            copy = os.path.join(work, os.path.basename(os.path.abspath(source)))
            if not os.path.isdir(copy):
                subprocess.run(["git", "clone", "-q", source, copy], check=True)
            # The repository's own HEAD: the copy's is where the last run left it.
            tip = git(source, "rev-parse", "HEAD").strip()
            pairs = pick_pairs(copy, tip, backs, args.commits, args.files)
            print(f"{source}: {len(pairs)} pairs from {tip}")
            for commit, back, path in sorted(pairs):
                git(copy, "checkout", "-q", "--detach", "--force", commit)
                for program in args.brevoli:
                    if args.verbose:
                        print(f"  {program}: {commit[:7]}~{back} {path}")
                    measure_pair(os.path.abspath(program), programs[program], copy, commit,
                                 back, path,
                                 os.path.join(work, "out.txt"), tallies[program], args.verbose)
    finally:
        if args.work is None:
            shutil.rmtree(work, ignore_errors=True)
    for program, tally in tallies.items():
        tally.report(program)


if __name__ == "__main__":
    sys.exit(main())
