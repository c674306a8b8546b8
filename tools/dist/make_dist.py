#!/usr/bin/env python3
"""The files a driver package takes from this build, in one folder:
the module stripped, its debug information in a separate file that the
stripped module names (.gnu_debuglink, which debuggers and addr2line follow;
for a module linked with a PDB, the PDB that its debug directory names), and
a short text naming the version, the exports and the settings the module
uses.

make_dist.py --objcopy OBJCOPY --objdump OBJDUMP --version X.Y.Z --arch ARCH
             --notes TEMPLATE [--pdb PDB] MODULE OUTDIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("make_dist: %s failed (%d): %s" % (" ".join(command), result.returncode, result.stderr.strip()))
    return result.stdout


def exports_and_imports(objdump, module):
    """The export names and the imported DLLs, read from the module itself."""
    dump = run(objdump, "-p", module)
    # GNU objdump lists the names under "[Ordinal/Name Pointer] Table",
    # LLVM's (for ARM64) under "Ordinal      RVA  Name".
    table = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\s*\[\s*\d+\] \S+\n)+)", dump)
    llvm_table = re.search(r"\n Ordinal +RVA +Name\n((?: +\d+ +0x[0-9a-f]+ +\S+\n)+)", dump)
    if table:
        exports = sorted(re.findall(r"\] (\S+)", table.group(1)))
    elif llvm_table:
        exports = sorted(re.findall(r"0x[0-9a-f]+ +(\S+)", llvm_table.group(1)))
    else:
        exports = []
    imports = sorted(set(name.upper() for name in re.findall(r"DLL Name: (\S+)", dump)))
    return exports, imports


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objcopy", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--arch", required=True)
    parser.add_argument("--notes", required=True, help="the text's template")
    parser.add_argument("--pdb", help="the module's PDB, its debug file in place of a .debug")
    parser.add_argument("module")
    parser.add_argument("outdir")
    args = parser.parse_args()

    os.makedirs(args.outdir, exist_ok=True)
    name = os.path.basename(args.module)
    shipped = os.path.join(args.outdir, name)
    debug = os.path.join(args.outdir, os.path.basename(args.pdb)) if args.pdb else shipped + ".debug"
    stem = os.path.splitext(name)[0]
    notes = os.path.join(args.outdir, stem + ".txt")

    # Written under other names first, so that an interrupted run leaves no
    # stripped module linked to a debug file of another build.
    if args.pdb:
        shutil.copyfile(args.pdb, debug + ".new")
        os.replace(debug + ".new", debug)
        run(args.objcopy, "--strip-all", args.module, shipped + ".new")
    else:
        run(args.objcopy, "--only-keep-debug", args.module, debug + ".new")
        os.replace(debug + ".new", debug)
        run(args.objcopy, "--strip-all", "--add-gnu-debuglink=" + debug, args.module, shipped + ".new")
    os.replace(shipped + ".new", shipped)

    exports, imports = exports_and_imports(args.objdump, shipped)
    if not exports:
        sys.exit("make_dist: %s exports nothing" % shipped)
    with open(args.notes, encoding="utf-8") as template:
        text = template.read().format(
            module=name, debug=os.path.basename(debug), version=args.version, arch=args.arch,
            exports="\n".join("  " + export for export in exports),
            imports=", ".join(imports))
    with open(notes, "w", encoding="utf-8", newline="\r\n") as out:
        out.write(text)
    print("make_dist: %s, %s, %s" % (shipped, debug, notes))


if __name__ == "__main__":
    main()
