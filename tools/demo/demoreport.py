"""What the demo's run did, judged from the printer's side: renders every job
the virtual printer received with the printer's decoder, converts the photos
of the dialogs, writes report.txt and says whether every step did what it
should.

    demoreport.py report OUT     after servicesdemo.exe has written OUT/run.txt
    demoreport.py watch OUT PID  renders each job as it lands in OUT/jobs, while
                                 process PID lives (a person at the page)
    demoreport.py trace OUT [--show]
                                 reads Wine's standard error and keeps the
                                 module's trace lines in OUT/trace.txt
"""

import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "printerlang"))
import decode  # noqa: E402
import printerlang as pl  # noqa: E402

DPI = 150
TRACE_FILE = "trace.txt"
# A debug string as Wine 8 shows it with WINEDEBUG=warn+seh: once where
# OutputDebugStringA writes it, then again where the exception that carries it
# to a debugger is dispatched ("0024:warn:seh:dispatch_exception ...", in the
# arm64 Wine "...:KiUserExceptionDispatcher ...").
WINE_DEBUG_STRING = re.compile(r'^(?:[0-9a-f.:]*:)?([0-9a-f]{4}):warn:seh:(\w+) L?"(services\.dll: .*)"$')
WINE_DEBUG_LINE = re.compile(r"^(?:[0-9a-f.:]*:)?[0-9a-f]{4}:(?:trace|warn|fixme|err):")
# What servicesdemo.exe stores as "Y Alignment" before the run: the marker of
# an unchosen set A, which no choice gives.
NOTHING_STORED = 0xFFFFFE
POLL_SECONDS = 0.3

# The dialogs the scripted user goes through, by the names of their photos.
EXPECTED_PHOTOS = [
    ("services-page", "the Services page"),
    ("align-intro-264", "dialog 264, before the pattern page"),
    ("align-select-265", "dialog 265 with the chosen patterns"),
    ("align-result-266", "dialog 266, after the check page"),
    ("clean-intro-267", "dialog 267, before the cleaning job"),
    ("clean-result-288", "dialog 288, after the cleaning job"),
]

# The jobs of one alignment and one clean with prime, in the order they print.
EXPECTED_JOBS = [
    ("Maintenance", "pattern-page", "the pattern page"),
    ("Maintenance", "values", "the chosen values"),
    ("Maintenance", "check-page", "the check page"),
    ("Clean", "clean-page", "the cleaning job"),
    ("Prime", "prime-page", "the prime job"),
]


class Record:
    """OUT/run.txt as servicesdemo.exe wrote it."""

    def __init__(self, path):
        self.choices = {}      # set letter -> (pattern, value)
        self.printer = "?"
        self.architecture = "?"
        self.script = "not run"
        self.host = "?"
        self.opened = []
        self.photos = []       # (relative path, title, problem)
        self.documents = []
        self.y_alignment = None
        self.y_problem = "not read"
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                kind, rest = fields[0], fields[1:]
                if kind == "choice":
                    self.choices[rest[0]] = (int(rest[1]), int(rest[2]))
                elif kind == "printer":
                    self.printer = rest[0]
                elif kind == "architecture":
                    self.architecture = rest[0]
                elif kind == "script":
                    self.script = rest[0]
                elif kind == "host":
                    self.host = rest[0]
                elif kind == "opened":
                    self.opened.append(rest[0])
                elif kind == "photo":
                    self.photos.append((rest[0], rest[1], rest[2] if len(rest) > 2 else ""))
                elif kind == "document":
                    self.documents.append(rest[0])
                elif kind == "y-alignment":
                    if rest[0]:
                        self.y_alignment, self.y_problem = int(rest[0]), ""
                    else:
                        self.y_problem = rest[1]


class Checks:
    def __init__(self):
        self.lines = []
        self.failed = 0

    def check(self, ok, what):
        self.lines.append(("ok     " if ok else "FAILED ") + what)
        if not ok:
            self.failed += 1
            say("FAILED: " + what)
        return ok


def say(line):
    print("demo: " + line, flush=True)


def job_files(folder):
    """The job files in arrival order (their names carry the time in ns)."""
    if not os.path.isdir(folder):
        return []
    names = [n for n in os.listdir(folder) if n.startswith("job-") and n.endswith(".prn")]
    return [os.path.join(folder, n) for n in sorted(names, key=lambda n: (len(n), n))]


def clamp_byte(value):
    return max(-128, min(127, value))


class DecodedJob:
    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            self.data = f.read()
        self.error = None
        self.job = None
        try:
            self.job = decode.Job(self.data)
        except pl.StreamError as e:
            self.error = str(e)
        self.pngs = []

    @property
    def pages(self):
        return len(self.job.pages) if self.job else 0

    @property
    def alignments(self):
        return [tuple(a) for a in self.job.alignments] if self.job else []

    @property
    def services(self):
        return list(self.job.services) if self.job else []

    def render(self, folder, base):
        """Each page to folder/base.png (base-N.png when there are several)."""
        warnings = []
        for page in self.job.pages if self.job else []:
            suffix = "" if len(self.job.pages) == 1 else "-%d" % page.number
            path = os.path.join(folder, base + suffix + ".png")
            decode.render(page, path, DPI, warnings.append)
            self.pngs.append(path)
        return warnings

    def findings(self):
        if self.error:
            return "not in the printer's language: " + self.error
        parts = ["%d page%s" % (self.pages, "" if self.pages == 1 else "s") if self.pages else "no page"]
        parts += ["service action %d (%s)" % (s, pl.SERVICE_NAMES.get(s, "unknown")) for s in self.services]
        parts += ["alignment values set A %d, set B %d, set C %d" % (a, b, c) for b, a, c in self.alignments]
        return ", ".join(parts)


def convert_photos(out, record):
    """The photos' bitmaps become PNG files (a second report finds them
    converted); returns {name: (png, title)} and what went wrong with the others."""
    converted, problems = {}, []
    for relative, title, problem in record.photos:
        bmp = os.path.join(out, relative)
        png = bmp[:-4] + ".png"
        name = os.path.basename(bmp)[3:-4]
        if not problem and os.path.isfile(bmp):
            result = subprocess.run(["convert", bmp, png], capture_output=True, text=True)
            if result.returncode == 0:
                os.remove(bmp)
            else:
                problem = "convert: " + result.stderr.strip()
        elif not problem and not os.path.isfile(png):
            problem = "neither %s nor %s is there" % (os.path.basename(bmp), os.path.basename(png))
        if problem:
            problems.append("photo of \"%s\": %s" % (title, problem))
            continue
        converted[name] = (png, title)
    return converted, problems


def straight_patterns(chosen, correction):
    """What the choice is against the pattern page: pattern 6 of each set is
    the straight one (set A only when the renderer printed it without a
    correction), as the module's rasteriser draws them."""
    if correction is None:
        return "(the pattern page was not read: which patterns are straight is not known)"
    straight = ["A6"] if correction == 0 else []
    straight += ["B6", "C6"]
    picked = ["%s%d" % pair for pair in zip("ABC", chosen)]
    if correction == 0 and picked == straight:
        return "(the straightest of each set on the pattern page)"
    told = "(the straight ones on the pattern page are %s" % ", ".join(straight)
    if correction != 0:
        told += "; set A printed with the renderer's correction %d" % correction
    return told + ")"


def report(out, runs=None):
    record = Record(os.path.join(out, "run.txt"))
    checks = Checks()
    if sorted(record.choices) != ["A", "B", "C"]:
        say("FAILED: %s holds no record of a run" % os.path.join(out, "run.txt"))
        return 1
    a_pattern, a_value = record.choices["A"]
    b_pattern, b_value = record.choices["B"]
    c_pattern, c_value = record.choices["C"]

    checks.check(record.script == "ok",
                 "the expected dialogs appeared and the scripted user went through every step"
                 + ("" if record.script == "ok" else " (see scripted-user.log)"))
    checks.check(record.host == "0", "the property sheet closed and the host ended normally (status %s)"
                 % record.host)

    photos, problems = convert_photos(out, record)
    for problem in problems:
        checks.check(False, problem)
    missing = [what for name, what in EXPECTED_PHOTOS if name not in photos]
    checks.check(not missing, "photos of the Services page and of dialogs 264, 265, 266, 267 and 288"
                 + ("" if not missing else " (none of %s)" % "; ".join(missing)))

    pages = os.path.join(out, "pages")
    os.makedirs(pages, exist_ok=True)
    for name in os.listdir(pages):
        if name.endswith(".png"):
            os.remove(os.path.join(pages, name))
    jobs = [DecodedJob(p) for p in job_files(os.path.join(out, "jobs"))]
    checks.check(len(jobs) == len(record.documents),
                 "%d jobs arrived for the %d documents the page started" % (len(jobs), len(record.documents)))
    checks.check(record.documents == [name for name, _, _ in EXPECTED_JOBS],
                 "the documents were named %s" % ", ".join('"%s"' % name for name, _, _ in EXPECTED_JOBS))

    roles = [role for _, role, _ in EXPECTED_JOBS]
    for number, job in enumerate(jobs, 1):
        role = roles[number - 1] if number <= len(roles) else "job"
        for warning in job.render(pages, "job%d-%s" % (number, role)):
            say("warning: " + warning)
        if job.error:
            checks.check(False, "job %d is in the printer's language: %s" % (number, job.error))
        for png in job.pngs:
            say("job %d: %s" % (number, os.path.relpath(png, out)))

    checks.check(jobs and all(job.error is None for job in jobs), "every job is in the printer's language")
    by_role = dict(zip(roles, jobs))
    pattern, values, check, clean, prime = (by_role.get(role) for role in roles)
    correction = None
    if pattern:
        one = len(pattern.alignments) == 1 and pattern.alignments[0][0] == 0 and pattern.alignments[0][2] == 0
        if checks.check(pattern.pages == 1 and one and not pattern.services,
                        "the pattern page is one page, after the renderer's own vertical correction "
                        "(alignment values: set A the correction, sets B and C 0)"):
            correction = pattern.alignments[0][1]
    expected = None
    if correction is not None:
        expected = (b_value, clamp_byte(a_value + correction), c_value)
        shown = "set A %d, set B %d, set C %d" % (expected[1], expected[0], expected[2])
        if values:
            checks.check(values.pages == 0 and values.alignments == [expected] and not values.services,
                         "the values job hands over %s (set A: %d chosen + %d correction)"
                         % (shown, a_value, correction))
        if check:
            checks.check(check.pages == 1 and check.alignments[-1:] == [expected] and not check.services,
                         "the check page is one page and hands over %s again" % shown)
    for job, action, what in ((clean, pl.SERVICE_CLEAN, "cleaning"), (prime, pl.SERVICE_PRIME, "prime")):
        if job:
            checks.check(job.services == [action] and job.pages == 1,
                         "the %s job carries service action %d and prints one page" % (what, action))
    if record.y_problem:
        found = "not read: " + record.y_problem
    elif record.y_alignment == NOTHING_STORED:
        found = "nothing stored: it still holds the marker the demo put there"
    else:
        found = "found %d" % record.y_alignment
    checks.check(record.y_alignment == a_value, "\"Y Alignment\" holds the set A choice %d (%s)" % (a_value, found))
    for name, role, what in EXPECTED_JOBS[len(jobs):]:
        checks.check(False, "%s (\"%s\") arrived" % (what, name))

    lines = [
        "The Services page of \"%s\", driven by the scripted user" % record.printer,
        "Architecture: %s (services.dll and the renderer of the %s build)" % (record.architecture,
                                                                            record.architecture),
    ]
    if runs:
        lines.append("Runs: %s" % runs)
    lines += [
        "",
        "Chosen patterns: A%d (%d), B%d (%d), C%d (%d)" % (a_pattern, a_value, b_pattern, b_value,
                                                          c_pattern, c_value),
        "  " + straight_patterns((a_pattern, b_pattern, c_pattern), correction),
        "",
        "Dialogs, photographed as they appeared (dialogs/):",
    ]
    for name, (png, title) in sorted(photos.items(), key=lambda item: item[1][0]):
        lines.append("  %-28s \"%s\"" % (os.path.basename(png), title))
    lines += ["", "Jobs the printer received (jobs/; pages rendered at %d dpi in pages/):" % DPI]
    for number, job in enumerate(jobs, 1):
        name = record.documents[number - 1] if number <= len(record.documents) else "?"
        lines.append("  %d. \"%s\", %d bytes (%s): %s" % (number, name, len(job.data), os.path.basename(job.path),
                                                         job.findings()))
        for png in job.pngs:
            lines.append("     %s" % os.path.relpath(png, out))
    lines += [""]
    if record.y_problem:
        lines.append("\"Y Alignment\" in the printer's data: not read (%s)" % record.y_problem)
    elif record.y_alignment == NOTHING_STORED:
        lines.append("\"Y Alignment\" in the printer's data: nothing stored (the marker %d is still there)"
                     % NOTHING_STORED)
    else:
        lines.append("\"Y Alignment\" in the printer's data: %d" % record.y_alignment)
    if values and values.alignments:
        b, a, c = values.alignments[-1]
        lines.append("Values handed to the renderer (the values job): set A %d, set B %d, set C %d" % (a, b, c))
    if correction is not None:
        lines.append("The renderer's vertical correction when the pattern page printed: %d" % correction)
    traced = trace_lines(out)
    if traced is None:
        lines.append("The module's trace: not collected (no %s)" % TRACE_FILE)
    else:
        lines.append("The module's trace (%s): %s" % (TRACE_FILE, "%d line%s" % (len(traced), "" if len(traced) == 1 else "s")
                                                      if traced else "no line, nothing failed"))
        lines += ["  " + line for line in traced[:20]]
        if len(traced) > 20:
            lines.append("  ... (%d more in %s)" % (len(traced) - 20, TRACE_FILE))
    lines += ["", "Checks:"] + ["  " + line for line in checks.lines] + [""]
    lines.append("Result: every step did what it should" if checks.failed == 0
                 else "Result: %d check%s FAILED" % (checks.failed, "" if checks.failed == 1 else "s"))
    with open(os.path.join(out, "report.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0 if checks.failed == 0 else 1


def unescape_debug_string(text):
    """The text of a string as Wine's debugstr shows it (backslash escapes);
    the string's own line end is dropped."""
    def one(match):
        code = match.group(1)
        if code[0] in "xu":
            return chr(int(code[1:], 16))
        return {"n": "\n", "r": "\r", "t": "\t"}.get(code, code)
    text = re.sub(r"\\(x[0-9a-fA-F]{2}|u[0-9a-fA-F]{4}|.)", one, text)
    return text.rstrip("\n")


def trace(out, show, source=sys.stdin, errors=sys.stderr):
    """Passes the program's standard error on, keeping each of the module's
    trace lines once in OUT/trace.txt: the second copy Wine writes is left
    out. Shown are the module's lines and Wine's own messages with show (the
    caller chose WINEDEBUG), else only what is not Wine's."""
    last = {}  # thread -> text of its last OutputDebugString line
    count = 0
    with open(os.path.join(out, TRACE_FILE), "w", encoding="utf-8") as kept:
        for raw in source:
            line = raw.rstrip("\n")
            found = WINE_DEBUG_STRING.match(line)
            if found:
                thread, where, text = found.groups()
                written = where.startswith("OutputDebugString")
                if not written and last.pop(thread, None) == text:
                    continue
                if written:
                    last[thread] = text
                kept.write(unescape_debug_string(text) + "\n")
                kept.flush()
                count += 1
            elif not show and WINE_DEBUG_LINE.match(line):
                continue
            if show or not found:
                errors.write(raw if raw.endswith("\n") else raw + "\n")
                errors.flush()
    return count


def trace_lines(out):
    try:
        with open(os.path.join(out, TRACE_FILE), encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f]
    except OSError:
        return None


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A finished child that its shell has not reaped yet is a zombie.
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def watch(out, pid):
    jobs_folder = os.path.join(out, "jobs")
    pages = os.path.join(out, "pages")
    os.makedirs(pages, exist_ok=True)
    seen = set()
    while True:
        running = alive(pid)
        for path in job_files(jobs_folder):
            if path in seen:
                continue
            seen.add(path)
            number = len(seen)
            job = DecodedJob(path)
            for warning in job.render(pages, "job%d" % number):
                say("warning: " + warning)
            say("job %d arrived, %d bytes: %s" % (number, len(job.data), job.findings()))
            for png in job.pngs:
                say("job %d: %s" % (number, png))
        if not running:
            return len(seen)
        time.sleep(POLL_SECONDS)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="demoreport", description="Judge and render the demo's run.")
    sub = parser.add_subparsers(dest="command", required=True)
    reporting = sub.add_parser("report")
    reporting.add_argument("out")
    reporting.add_argument("--runs", help="how the programs ran (native, or how they were emulated)")
    watching = sub.add_parser("watch")
    watching.add_argument("out")
    watching.add_argument("pid", type=int)
    tracing = sub.add_parser("trace")
    tracing.add_argument("out")
    tracing.add_argument("--show", action="store_true")
    args = parser.parse_args(argv)
    if args.command == "report":
        return report(args.out, args.runs)
    if args.command == "trace":
        trace(args.out, args.show)
        return 0
    watch(args.out, args.pid)
    return 0


if __name__ == "__main__":
    sys.exit(main())
