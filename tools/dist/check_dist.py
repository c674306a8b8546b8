#!/usr/bin/env python3
"""Checks the release files of a build (see make_dist.py): the shipped module
carries no debug information of its own and names its debug file, the debug
file resolves every export to its function and source line through that link,
and the text names the version, the exports and the settings. The debug file
is services.dll.debug (named by .gnu_debuglink) or services.pdb (named by the
CodeView record of the debug directory).

check_dist.py --objdump OBJDUMP --addr2line ADDR2LINE --version X.Y.Z
              --debug services.dll.debug|services.pdb DISTDIR
"""
import argparse
import os
import re
import subprocess
import sys

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("check_dist: %s failed (%d): %s" % (" ".join(command), result.returncode, result.stderr.strip()))
    return result.stdout


def sections(objdump, path):
    return re.findall(r"^\s*\d+ (\S+)\s", run(objdump, "-h", path), re.M)


def check_pdb_link(module, pdb):
    """The module's CodeView record ("RSDS", GUID, age, path) names the PDB
    by its file name, and the PDB is a Microsoft multi-stream file."""
    with open(module, "rb") as f:
        image = f.read()
    at = image.find(b"RSDS")
    if check(at >= 0, "%s has no CodeView debug record" % module):
        path = image[at + 24:image.index(b"\0", at + 24)].decode("utf-8", "replace")
        check(re.split(r"[/\\]", path)[-1] == os.path.basename(pdb),
              "the debug record of %s names %r, not %s" % (module, path, os.path.basename(pdb)))
    with open(pdb, "rb") as f:
        check(f.read(32).startswith(b"Microsoft C/C++ MSF 7.00"), "%s is not a PDB" % pdb)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--addr2line", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--debug", required=True, choices=["services.dll.debug", "services.pdb"])
    parser.add_argument("dist")
    args = parser.parse_args()
    module = os.path.join(args.dist, "services.dll")
    debug = os.path.join(args.dist, args.debug)
    notes = os.path.join(args.dist, "services.txt")
    for path in (module, debug, notes):
        if not os.path.isfile(path):
            sys.exit("check_dist: %s is missing" % path)

    shipped = sections(args.objdump, module)
    check(not [s for s in shipped if s.startswith(".debug")],
          "%s still carries debug sections: %s" % (module, shipped))
    if args.debug.endswith(".pdb"):
        check_pdb_link(module, debug)
    else:
        if check(".gnu_debuglink" in shipped, "%s has no .gnu_debuglink section: %s" % (module, shipped)):
            link = run(args.objdump, "-s", "-j", ".gnu_debuglink", module)
            check("services.dll.deb" in link, "the debug link of %s does not name services.dll.debug:\n%s" % (module, link))
        check(".debug_info" in sections(args.objdump, debug), "%s has no .debug_info" % debug)

    # addr2line reads the stripped module, follows its link (it checks the
    # debug file's CRC) and names the function and line of each export.
    dump = run(args.objdump, "-p", module)
    base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", dump, re.M).group(1), 16)
    if "[Ordinal/Name Pointer] Table" in dump:
        rvas = [int(rva, 16) for rva in re.findall(r"\+base\[\s*\d+\] ([0-9a-fA-F]+) Export RVA", dump)]
        names = re.findall(r"^\s*\[\s*\d+\] (\S+)$",
                           dump.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0], re.M)
    else:
        # LLVM's objdump (ARM64): "Ordinal RVA Name" rows.
        rows = re.findall(r"^ +\d+ +0x([0-9a-f]+) +(\S+)$", dump.split("Ordinal      RVA  Name", 1)[-1], re.M)
        rvas = [int(rva, 16) for rva, _ in rows]
        names = [name for _, name in rows]
    check(sorted(names) == ["ServicesDeInit", "ServicesInit", "ServicesProxy"],
          "exports of %s: %s" % (module, names))
    check(len(rvas) == len(names), "%d export addresses for %d names" % (len(rvas), len(names)))
    for name, rva in zip(names, rvas):
        lines = run(args.addr2line, "-f", "-e", module, "0x%x" % (base + rva)).splitlines()
        function, place = (lines + ["", ""])[:2]
        # x86: the decorated name of the stdcall export may stand there.
        check(re.fullmatch("_?" + re.escape(name) + r"(@\d+)?", function),
              "address 0x%x of export %s resolves to function %r" % (base + rva, name, function))
        check(re.search(r"[/\\]entry[/\\]Exports\.cpp:[1-9]\d*", place),
              "export %s resolves to %r, not to a line of entry/Exports.cpp" % (name, place))
        print("%s at 0x%x: %s %s" % (name, base + rva, function, place))

    with open(notes, encoding="utf-8") as text:
        content = text.read()
    for word in [args.version, args.debug, "PSHelpFile", "ScpDllName", "ScpDatDllName",
                 '"Y Alignment"', "Trace", "Software\\Inkjet Services"] + names:
        check(word in content, "%s does not name %s" % (notes, word))

    for failure in failures:
        print("check_dist: " + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
