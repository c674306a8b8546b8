"""The module's floors: every include of services/ runs down, and every class
lives on one floor.

A folder includes its own files and folders on floors below it, never one on
its own floor or above it, so no two folders can include each other. A
class's members are defined on the floor of the folder that declares it: a
member defined on another floor is a call arrow no include shows. A new
folder is given its floor here."""

import os
import re
import sys
import tempfile
import unittest

# From the top floor down; folders on one floor stand side by side.
FLOORS = [
    ("entry",),  # the exports, DllMain and the module instance
    # The page classes, whole: their state, the page's dialog procedure, the
    # task flows with their dialogs and messages, the jobs the page sends, the
    # renderer loader and context help; the page holds.
    ("page",),
    ("tasks",),  # what the flows use: the module's texts, the printer's state and task lock, pictures
    ("jobs", "help"),  # the jobs' document names; the HTML Help viewer
    ("chain",),  # the page chain of the process and its named mutex
    ("render", "pml"),  # the rasteriser and the renderer's interface; PML commands
    ("spool", "resources"),  # RAW jobs and the output sink; the resource DLL's contents
    ("support", "interface"),  # memory, trace and helpers; the records the host hands the module
]

MODULE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "services")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# A class or struct with a body (not a forward declaration), at any depth.
CLASS = re.compile(r'^\s*(?:class|struct)\s+(\w+)\b(?:\s+final)?\s*(?::[^;{]*)?(?:\{.*)?$')
# A member defined at the top of a file: "Type Class::Member(", "Class::Class(".
MEMBER = re.compile(r'^(?!\s)(?:[\w\s\*&<>,:]*?[\s\*&])?(\w+)::(~?\w+)\s*\(')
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


def definition_faults(root, floors_of=floor_of):
    """Every member defined on another floor than the folder that declares its
    class, as 'file:line: why' lines."""
    folders = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))
    declared = {}
    sources = []
    for folder in folders:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, folder, name)
            with open(path, encoding="utf-8") as source:
                lines = source.read().split("\n")
            sources.append((folder, name, lines))
            for line in lines:
                match = CLASS.match(line)
                if match and not line.rstrip().endswith(";"):
                    declared.setdefault(match.group(1), folder)
    found = []
    for folder, name, lines in sources:
        if not name.endswith(".cpp"):
            continue
        for number, line in enumerate(lines, 1):
            match = MEMBER.match(line)
            if not match or match.group(1) not in declared:
                continue
            home = declared[match.group(1)]
            if floors_of(home) is None or floors_of(folder) is None or floors_of(home) == floors_of(folder):
                continue
            found.append("%s/%s:%d: %s::%s is defined in %s/, on another floor than its class in %s/"
                         % (folder, name, number, match.group(1), match.group(2), folder, home))
    return found


class ModuleFloors(unittest.TestCase):
    def test_every_include_of_the_module_runs_down(self):
        self.assertEqual([], faults(MODULE), "includes that do not run down")

    def test_every_class_lives_on_one_floor(self):
        self.assertEqual([], definition_faults(MODULE), "members defined on another floor than their class")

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

            return faults(root, floors_of) + definition_faults(root, floors_of)

    def test_includes_that_run_down_pass(self):
        files = {
            "top/T.cpp": '#include "top/T.h"\n#include <windows.h>\n#include "a/A.h"\n#include "base/B.h"\n',
            "top/T.h": "",
            "a/A.h": '#include "base/B.h"\n',
            "base/B.h": "",
            "base/base.rc": '#include "B.h"\n',
        }
        self.assertEqual([], self.run_on(files))

    def test_members_beside_their_class_pass(self):
        files = {
            "a/Page.h": "class CPage;\nstruct Record {\n    int x;\n};\nclass CPage {\n    int Run();\n};\n",
            "b/Run.cpp": '#include "base/B.h"\n\nint CPage::Run()\n{\n    return std::max(1, 2);\n}\n',
            "base/B.h": "",
            "top/T.cpp": "class CLocal {\n    static int count;\n};\nint CLocal::count = 0;\nstd::wstring Text(int id);\n",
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
            ("a class with members defined on two floors",
             {"base/Page.h": "class CPage {\npublic:\n    int Run();\n    int Show();\n};\n",
              "base/Page.cpp": '#include "base/Page.h"\n\nint CPage::Show()\n{\n    return 0;\n}\n',
              "top/Run.cpp": '#include "base/Page.h"\n\nint CPage::Run()\n{\n    return Show();\n}\n'},
             "top/Run.cpp:3: CPage::Run is defined in top/, on another floor than its class in base/"),
            ("a constructor defined on a floor above its class",
             {"base/Lock.h": "class CLock final : public CBase {\n    CLock();\n};\n",
              "a/Lock.cpp": '#include "base/Lock.h"\n\nCLock::CLock() {}\n'},
             "a/Lock.cpp:3: CLock::CLock is defined in a/, on another floor than its class in base/"),
        ]
        for what, files, fault in cases:
            with self.subTest(what):
                self.assertEqual([fault], self.run_on(files), what)


if __name__ == "__main__":
    sys.exit(unittest.main())
