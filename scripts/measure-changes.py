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
- `git diff -U0 C~N C -- FILE` for the added or changed lines and the deletions.

Reported, per program: the share of changed functions (holding an added or changed line, or a
deletion after their first line) printed whole (every non-blank line from start to end);
changed lines printed without their `|` mark; deletions without their `-` tick; contents
entries that are no function of ctags; functions printed whole that the contents leave out
(lambdas, which ctags lists as functions, left out; names compared without blanks, scope or
a specialisation's template arguments).
--verbose lists every fault with its commit and file.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE_EXTENSIONS = (".c", ".h", ".cc", ".cpp", ".cxx", ".hh", ".hpp", ".hxx")
ROW = re.compile(r"^(.)\s*(\d+)(?: (.*))?$")
ENTRY = re.compile(r"^    (\S.*?) \.+ page (\d+|-)$")
NOTICE = "//-- Brevoli : "
CONTENTS = "Table des matières"


def git(repo, *args):
    return subprocess.run(["git", "-C", repo, *args], capture_output=True, text=True,
                          errors="replace", check=True).stdout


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


def diff_changes(repo, commit, back, path):
    """Returns the added or changed lines (new side) and the deletions (the new line after)."""
    text = git(repo, "diff", "-U0", "--no-color", f"{commit}~{back}", commit, "--", path)
    changed, deletions = set(), []
    for match in re.finditer(r"^@@ -\d+(?:,\d+)? \+(\d+)(?:,(\d+))? @@", text, re.M):
        start = int(match.group(1))
        new_count = int(match.group(2)) if match.group(2) is not None else 1
        if new_count == 0:
            deletions.append(start + 1)  # deleted after line start
        else:
            changed.update(range(start, start + new_count))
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
    """Returns the contents entries' names and the listing rows (mark, number, text)."""
    with open(out_path, encoding="utf-8", errors="replace") as handle:
        pages = handle.read().split("\f")
    entries, rows = [], []
    for page in pages:
        lines = page.split("\n")
        if lines and lines[0].startswith(CONTENTS):
            for line in lines[2:]:
                match = ENTRY.match(line)
                if match:
                    entries.append(match.group(1))
            continue
        for line in lines[2:]:
            match = ROW.match(line)
            if match:
                rows.append((match.group(1), int(match.group(2)), match.group(3) or ""))
    return entries, rows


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
    def __init__(self):
        self.pairs = 0
        self.failed = 0
        self.changed_functions = 0
        self.whole = 0
        self.changed_lines = 0
        self.unmarked = 0
        self.deletions = 0
        self.unticked = 0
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
        print(f"  contents entries that are no function: {self.not_functions}/{self.entries}")
        print(f"  functions printed whole not listed: {self.not_listed}/{self.printed_whole}")


def measure_pair(program, repo, commit, back, path, out_path, tally, verbose):
    file_path = os.path.join(repo, path)
    if os.path.exists(out_path):
        os.remove(out_path)
    subprocess.run([program, "--text", out_path, "--toc", "--line-numbers", "--changed-since",
                    f"{commit}~{back}", file_path], cwd=repo, capture_output=True)
    tally.pairs += 1
    where = f"{commit[:7]}~{back} {path}"
    if not os.path.exists(out_path):
        tally.failed += 1
        tally.faults.append(f"{where}: no pages")
        return
    entries, rows = read_pages(out_path)
    with open(file_path, encoding="utf-8", errors="replace") as handle:
        file_lines = handle.read().split("\n")
    changed, deletions = diff_changes(repo, commit, back, path)
    functions = ctags_functions(file_path)

    printed = {number for mark, number, text in rows if not text.startswith(NOTICE)}
    marks = {}
    for mark, number, text in rows:
        if not text.startswith(NOTICE):
            marks.setdefault(number, set()).add(mark)

    def blank(number):
        return number - 1 >= len(file_lines) or not file_lines[number - 1].strip()

    def whole(start, end):
        return all(n in printed or blank(n) for n in range(start, end + 1))

    for number in sorted(changed):
        tally.changed_lines += 1
        if "|" not in marks.get(number, set()):
            tally.unmarked += 1
            tally.faults.append(f"{where}: line {number} changed, no mark")
    last_line = max(printed) if printed else 0
    for after in deletions:
        tally.deletions += 1
        ticks = marks.get(after, set()) | (marks.get(after - 1, set()) if after > last_line else set())
        if "-" not in ticks:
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
    tallies = {program: Tally() for program in args.brevoli}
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
                    measure_pair(os.path.abspath(program), copy, commit, back, path,
                                 os.path.join(work, "out.txt"), tallies[program], args.verbose)
    finally:
        if args.work is None:
            shutil.rmtree(work, ignore_errors=True)
    for program, tally in tallies.items():
        tally.report(program)


if __name__ == "__main__":
    sys.exit(main())
