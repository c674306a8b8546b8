"""The module's floors: every include of services/ runs down.

A folder includes its own files and folders on floors below it, never one on
its own floor or above it, so no two folders can include each other. A new
folder is given its floor here."""

import os
import re
import sys
import tempfile
import unittest

# From the top floor down; folders on one floor stand side by side.
FLOORS = [
    ("entry",),  # the exports, DllMain and the module instance
    ("tasks",),  # the task flows, their dialogs, messages and the printer's task lock
    ("jobs", "help"),  # the jobs the page sends and the renderer loader; context help
    ("page",),  # the page classes, their state, the page's dialog procedure and the page holds
    ("chain",),  # the page chain of the process and its named mutex
    ("render", "pml"),  # the rasteriser and the renderer's interface; PML commands
    ("spool", "resources"),  # RAW jobs and the output sink; the resource DLL's contents
    ("support", "interface"),  # memory, trace and helpers; the records the host hands the module
]

MODULE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "services")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".h", ".cpp", ".rc")


def floor_of(folder):
    for number, floor in enumerate(FLOORS):
        if folder in floor:
            return number
    return None


def faults(root, floors_of=floor_of):
    """Every include of the module under root that does not run down, as
    'file:line: why' lines; the folders without a floor as well."""
    found = []
    folders = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))
    for folder in folders:
        if floors_of(folder) is None:
            found.append("%s/: a folder without a floor" % folder)
    for folder in folders:
        here = floors_of(folder)
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(root, folder, name)
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quoted, target = match.group(1) == '"', match.group(2)
                    where = "%s/%s:%d" % (folder, name, number)
                    first = target.split("/")[0]
                    if "/" in target and first in folders:
                        if not os.path.isfile(os.path.join(root, target)):
                            found.append("%s: %s names no file of the module" % (where, target))
                            continue
                        included = first
                    elif quoted and os.path.isfile(os.path.join(root, folder, target)):
                        included = folder
                    elif quoted:
                        found.append("%s: %s names no file of the module" % (where, target))
                        continue
                    else:
                        continue  # a system header
                    there = floors_of(included)
                    if included == folder or here is None or there is None:
                        continue
                    if there == here:
                        found.append("%s: %s/ includes %s/, which stands beside it on its floor" % (where, folder, included))
                    elif there < here:
                        found.append("%s: %s/ includes %s/, which is above it" % (where, folder, included))
    return found


class ModuleFloors(unittest.TestCase):
    def test_every_include_of_the_module_runs_down(self):
        self.assertEqual([], faults(MODULE), "includes that do not run down")

    def test_every_floor_names_a_folder_of_the_module(self):
        folders = {d for d in os.listdir(MODULE) if os.path.isdir(os.path.join(MODULE, d))}
        named = [f for floor in FLOORS for f in floor]
        self.assertEqual(len(named), len(set(named)), "a folder on two floors")
        self.assertEqual([], sorted(set(named) - folders), "floors naming no folder")


class Checker(unittest.TestCase):
    """The check itself, on small trees of three floors: top over a and b side by side, over base."""

    FIXTURE_FLOORS = [("top",), ("a", "b"), ("base",)]

    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                    out.write(text)

            def floors_of(folder):
                return next((n for n, floor in enumerate(self.FIXTURE_FLOORS) if folder in floor), None)

            return faults(root, floors_of)

    def test_includes_that_run_down_pass(self):
        files = {
            "top/T.cpp": '#include "top/T.h"\n#include <windows.h>\n#include "a/A.h"\n#include "base/B.h"\n',
            "top/T.h": "",
            "a/A.h": '#include "base/B.h"\n',
            "base/B.h": "",
            "base/base.rc": '#include "B.h"\n',
        }
        self.assertEqual([], self.run_on(files))

    def test_each_fault_is_named_with_its_file_and_line(self):
        cases = [
            ("an include of a floor above", {"base/B.cpp": '\n#include "a/A.h"\n', "a/A.h": ""},
             "base/B.cpp:2: base/ includes a/, which is above it"),
            ("one of two folders side by side", {"a/A.cpp": '#include "b/B.h"\n', "b/B.h": ""},
             "a/A.cpp:1: a/ includes b/, which stands beside it on its floor"),
            ("two folders including each other", {"top/T.h": '#include "base/B.h"\n', "base/B.h": '#include "top/T.h"\n'},
             "base/B.h:1: base/ includes top/, which is above it"),
            ("a folder without a floor", {"extra/E.h": ""}, "extra/: a folder without a floor"),
            ("an include naming no file", {"a/A.cpp": '#include "base/Gone.h"\n', "base/B.h": ""},
             "a/A.cpp:1: base/Gone.h names no file of the module"),
            ("a bare name of no file beside it", {"a/A.cpp": '#include "Gone.h"\n'},
             "a/A.cpp:1: Gone.h names no file of the module"),
            ("an angle include of a module folder", {"base/B.cpp": "#include <top/T.h>\n", "top/T.h": ""},
             "base/B.cpp:1: base/ includes top/, which is above it"),
        ]
        for what, files, fault in cases:
            with self.subTest(what):
                self.assertEqual([fault], self.run_on(files), what)


if __name__ == "__main__":
    sys.exit(unittest.main())
