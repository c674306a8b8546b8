#!/usr/bin/env python3
"""Checks that a module loads in hardened processes and passes the binary
checker's rules that apply to a DLL built without Microsoft's compiler, each
named by the checker's rule id. It reads the image itself (pe_image.py).

check_hardening.py --arch x86|x64|arm64 [--report FILE] MODULE

It prints each rule with what the image shows for it, and exits 1 naming
every rule that failed; a module that passes every rule gets the same lines
in FILE.

  BA2001  64-bit: the preferred image base lies above 4 GB.
  BA2008  Control Flow Guard: GUARD_CF, a load configuration large enough
          for the guard fields, a check-function pointer (and on x64 the
          dispatch pointer), a function table with entries, GuardFlags with
          CF_INSTRUMENTED and CF_FUNCTION_TABLE_PRESENT (0x500).
  BA2009  ASLR: DYNAMIC_BASE, relocations not stripped, a relocation table.
  BA2010  the import table lies in no executable section.
  BA2012  the stack cookie: no load configuration, or a SecurityCookie
          inside a writable section that holds the default value (the loader
          replaces it): 0xBB40E64E in a 32-bit image, 0x2B992DDFA232 in a
          64-bit one.
  BA2016  NX: NX_COMPAT.
  BA2018  x86: SafeSEH, NO_SEH or a safe exception handler table.
  BA2019  no section both writable and shared.
  BA2021  no section both writable and executable.
  BA2025  x64: CET shadow-stack compatible, a debug directory entry of
          type 20 (extended DLL characteristics) with CET_COMPAT (bit 0x1).
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_image  # noqa: E402

MACHINES = {"x86": 0x14C, "x64": 0x8664, "arm64": 0xAA64}
DEFAULT_COOKIE = {False: 0xBB40E64E, True: 0x2B992DDFA232}

DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100
NO_SEH = 0x0400
GUARD_CF = 0x4000
RELOCS_STRIPPED = 0x0001
GUARD_CF_INSTRUMENTED = 0x100
GUARD_CF_FUNCTION_TABLE_PRESENT = 0x400
DEBUG_TYPE_EX_DLLCHARACTERISTICS = 20
EX_DLLCHARACTERISTICS_CET_COMPAT = 0x1

# The rules in the order they are printed, with what the checker calls them.
RULES = [
    ("BA2001", "image base above 4 GB"),
    ("BA2008", "Control Flow Guard"),
    ("BA2009", "ASLR"),
    ("BA2010", "import table outside executable sections"),
    ("BA2012", "stack protection cookie"),
    ("BA2016", "NX"),
    ("BA2018", "SafeSEH"),
    ("BA2019", "no writable shared section"),
    ("BA2021", "no writable executable section"),
    ("BA2025", "CET shadow stack"),
]


def section_name(image, rva):
    section = image.section_of(rva)
    return section.name if section else "no section"


def rule_image_base(image, arch):
    if not image.is64:
        return None, "32-bit image, base 0x%x: the rule is for 64-bit ones" % image.image_base
    return image.image_base > 0xFFFFFFFF, "image base 0x%x" % image.image_base


def rule_control_flow_guard(image, arch):
    config = image.load_config()
    problems = []
    if not image.dll_characteristics & GUARD_CF:
        problems.append("DllCharacteristics 0x%04x lacks GUARD_CF" % image.dll_characteristics)
    if config is None:
        problems.append("no load configuration")
        return False, "; ".join(problems)
    if "GuardFlags" not in config:
        problems.append("the load configuration (%d bytes) is too small for the guard fields" % config["Size"])
        return False, "; ".join(problems)
    check = image.rva_of(config["GuardCFCheckFunctionPointer"])
    if not check or image.section_of(check) is None:
        problems.append("no check-function pointer")
    dispatch = image.rva_of(config["GuardCFDispatchFunctionPointer"])
    if arch == "x64" and (not dispatch or image.section_of(dispatch) is None):
        problems.append("no dispatch-function pointer")
    targets = image.guard_function_rvas()
    if not targets:
        problems.append("no guard function table")
    flags = config["GuardFlags"]
    wanted = GUARD_CF_INSTRUMENTED | GUARD_CF_FUNCTION_TABLE_PRESENT
    if flags & wanted != wanted:
        problems.append("GuardFlags 0x%x lack 0x%x" % (flags, wanted))
    if problems:
        return False, "; ".join(problems)
    return True, ("GUARD_CF; load configuration of %d bytes; check pointer at RVA 0x%x (%s)%s; "
                  "function table of %d targets; GuardFlags 0x%x" %
                  (config["Size"], check, section_name(image, check),
                   "; dispatch pointer at RVA 0x%x (%s)" % (dispatch, section_name(image, dispatch)) if dispatch else "",
                   len(targets), flags))


def rule_aslr(image, arch):
    problems = []
    if not image.dll_characteristics & DYNAMIC_BASE:
        problems.append("DllCharacteristics 0x%04x lack DYNAMIC_BASE" % image.dll_characteristics)
    if image.characteristics & RELOCS_STRIPPED:
        problems.append("the relocations are stripped")
    rva, size = image.directories[pe_image.BASE_RELOCATION_DIRECTORY]
    if not rva or not size:
        problems.append("no relocation table")
    if problems:
        return False, "; ".join(problems)
    return True, "DYNAMIC_BASE; relocation table of %d bytes in %s" % (size, section_name(image, rva))


def rule_imports_not_executable(image, arch):
    rva, size = image.directories[pe_image.IMPORT_DIRECTORY]
    if not rva:
        return True, "no import table"
    section = image.section_of(rva)
    if section is None:
        return False, "the import table (RVA 0x%x) lies in no section" % rva
    executable = section.characteristics & (pe_image.SCN_MEM_EXECUTE | pe_image.SCN_CNT_CODE)
    return not executable, "import table in %s (%s)" % (section.name, section.flags())


def rule_stack_cookie(image, arch):
    config = image.load_config()
    if config is None:
        return True, "no load configuration"
    if "SecurityCookie" not in config:
        return False, "the load configuration (%d bytes) is too small for SecurityCookie" % config["Size"]
    rva = image.rva_of(config["SecurityCookie"])
    if not rva:
        return False, "the load configuration names no security cookie"
    section = image.section_of(rva)
    if section is None:
        return False, "the security cookie (RVA 0x%x) lies in no section" % rva
    width = 8 if image.is64 else 4
    raw = image.read(rva, width)
    value = int.from_bytes(raw, "little") if raw else 0
    default = DEFAULT_COOKIE[image.is64]
    evidence = "cookie at RVA 0x%x in %s (%s) holds 0x%x" % (rva, section.name, section.flags(), value)
    if value != default:
        return False, evidence + ", not the default 0x%x" % default
    if not section.characteristics & pe_image.SCN_MEM_WRITE:
        return False, evidence + ", a section the loader cannot write"
    return True, evidence


def rule_nx(image, arch):
    return bool(image.dll_characteristics & NX_COMPAT), "DllCharacteristics 0x%04x" % image.dll_characteristics


def rule_safe_seh(image, arch):
    if arch != "x86":
        return None, "not an x86 image: table-based unwinding"
    if image.dll_characteristics & NO_SEH:
        return True, "NO_SEH"
    config = image.load_config() or {}
    if config.get("SEHandlerTable") and config.get("SEHandlerCount"):
        return True, "safe handler table of %d handlers" % config["SEHandlerCount"]
    return False, "neither NO_SEH nor a safe exception handler table"


def sections_with(image, bits):
    return [s.name for s in image.sections if s.characteristics & bits == bits]


def rule_no_writable_shared(image, arch):
    found = sections_with(image, pe_image.SCN_MEM_WRITE | pe_image.SCN_MEM_SHARED)
    return not found, ("writable and shared: %s" % ", ".join(found) if found else
                       "sections: " + " ".join("%s %s" % (s.name, s.flags()) for s in image.sections))


def rule_no_writable_executable(image, arch):
    found = sections_with(image, pe_image.SCN_MEM_WRITE | pe_image.SCN_MEM_EXECUTE)
    return not found, "writable and executable: %s" % ", ".join(found) if found else "none"


def rule_cet(image, arch):
    if arch != "x64":
        return None, "not an x64 image"
    for kind, data in image.debug_entries():
        if kind == DEBUG_TYPE_EX_DLLCHARACTERISTICS and len(data) >= 4:
            flags = int.from_bytes(data[:4], "little")
            return bool(flags & EX_DLLCHARACTERISTICS_CET_COMPAT), "extended DLL characteristics 0x%x" % flags
    return False, "no debug directory entry of type 20 (extended DLL characteristics)"


CHECKS = {
    "BA2001": rule_image_base,
    "BA2008": rule_control_flow_guard,
    "BA2009": rule_aslr,
    "BA2010": rule_imports_not_executable,
    "BA2012": rule_stack_cookie,
    "BA2016": rule_nx,
    "BA2018": rule_safe_seh,
    "BA2019": rule_no_writable_shared,
    "BA2021": rule_no_writable_executable,
    "BA2025": rule_cet,
}


def check_image(image, arch):
    """(rule, title, verdict, evidence) for every rule; verdict is True
    (passed), False (failed) or None (does not apply to this image)."""
    results = []
    if image.machine != MACHINES[arch]:
        results.append(("machine", "image of this build's machine", False,
                        "machine 0x%x, not 0x%x (%s)" % (image.machine, MACHINES[arch], arch)))
    for rule, title in RULES:
        verdict, evidence = CHECKS[rule](image, arch)
        results.append((rule, title, verdict, evidence))
    return results


def failed_rules(image, arch):
    return [rule for rule, _, verdict, _ in check_image(image, arch) if verdict is False]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--arch", required=True, choices=sorted(MACHINES))
    parser.add_argument("--report")
    parser.add_argument("module")
    args = parser.parse_args()
    try:
        image = pe_image.load(args.module)
    except (OSError, pe_image.FormatError, ValueError) as error:
        sys.exit("check_hardening: %s: %s" % (args.module, error))
    lines = []
    failures = []
    for rule, title, verdict, evidence in check_image(image, args.arch):
        word = {True: "passed", False: "FAILED", None: "n/a"}[verdict]
        lines.append("%s %-6s %s: %s" % (rule, word, title, evidence))
        if verdict is False:
            failures.append("%s (%s): %s" % (rule, title, evidence))
    text = "%s (%s)\n%s\n" % (os.path.basename(args.module), args.arch, "\n".join(lines))
    sys.stdout.write(text)
    if args.report:
        # Only a module that passes leaves a report: a build that failed
        # checks again next time.
        if failures:
            if os.path.exists(args.report):
                os.remove(args.report)
        else:
            with open(args.report, "w", encoding="utf-8") as report:
                report.write(text)
    for failure in failures:
        print("check_hardening: %s fails %s" % (args.module, failure), file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
