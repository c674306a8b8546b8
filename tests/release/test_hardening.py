"""The module's check against the binary checker's rules
(tools/dist/check_hardening.py), run on the release module of this build:
it passes; a DLL built without the hardening fails; each rule fails when the
field it reads is undone in a copy of the module; and the Control Flow Guard
table holds the module's dialog procedures, resolved through the debug file.

The build names its files in the environment: HARDENING_ARCH (x86, x64 or
arm64), HARDENING_MODULE (the stripped release module beside its debug
file), HARDENING_FIXTURE (the unhardened DLL) and HARDENING_ADDR2LINE.
"""
import os
import re
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "dist"))
import check_hardening  # noqa: E402
import pe_image  # noqa: E402

ARCH = os.environ.get("HARDENING_ARCH", "")
MODULE = os.environ.get("HARDENING_MODULE", "")
FIXTURE = os.environ.get("HARDENING_FIXTURE", "")
ADDR2LINE = os.environ.get("HARDENING_ADDR2LINE", "")


def module_image():
    return pe_image.load(MODULE)


def put(data, offset, fmt, value):
    struct.pack_into(fmt, data, offset, value)


def section_offset(image, name):
    index = next(i for i, s in enumerate(image.sections) if s.name == name)
    return image.section_table + 40 * index + 36


def load_config_offset(image):
    return image.offset_of(image.directories[pe_image.LOAD_CONFIG_DIRECTORY][0])


def undo_guard_cf_flag(image, data):
    put(data, image.dll_characteristics_offset, "<H", image.dll_characteristics & ~check_hardening.GUARD_CF)


def undo_guard_flags(image, data):
    put(data, load_config_offset(image) + (144 if image.is64 else 88), "<I", 0)


def shrink_load_config(image, data):
    # A load configuration of the first Windows versions: no guard fields.
    put(data, load_config_offset(image), "<I", 64)


def lower_image_base(image, data):
    put(data, image.optional_offset + 24, "<Q", 0x10000000)


def undo_dynamic_base(image, data):
    put(data, image.dll_characteristics_offset, "<H", image.dll_characteristics & ~check_hardening.DYNAMIC_BASE)


def strip_relocations(image, data):
    put(data, image.nt_offset + 4 + 18, "<H", image.characteristics | check_hardening.RELOCS_STRIPPED)


def execute_import_section(image, data):
    section = image.section_of(image.directories[pe_image.IMPORT_DIRECTORY][0])
    at = section_offset(image, section.name)
    put(data, at, "<I", section.characteristics | pe_image.SCN_MEM_EXECUTE | pe_image.SCN_CNT_CODE)


def change_cookie(image, data):
    offset = image.offset_of(image.rva_of(image.load_config()["SecurityCookie"]))
    put(data, offset, "<I", 0x12345678)


def undo_nx(image, data):
    put(data, image.dll_characteristics_offset, "<H", image.dll_characteristics & ~check_hardening.NX_COMPAT)


def undo_no_seh(image, data):
    put(data, image.dll_characteristics_offset, "<H", image.dll_characteristics & ~check_hardening.NO_SEH)


def share_data(image, data):
    section = image.section_of(image.rva_of(image.load_config()["SecurityCookie"]))
    put(data, section_offset(image, section.name), "<I", section.characteristics | pe_image.SCN_MEM_SHARED)


def execute_data(image, data):
    section = image.section_of(image.rva_of(image.load_config()["SecurityCookie"]))
    put(data, section_offset(image, section.name), "<I", section.characteristics | pe_image.SCN_MEM_EXECUTE)


def undo_cet_compat(image, data):
    rva, size = image.directories[pe_image.DEBUG_DIRECTORY]
    for at in range(image.offset_of(rva), image.offset_of(rva) + size, 28):
        kind, _, _, raw = struct.unpack_from("<IIII", data, at + 12)
        if kind == check_hardening.DEBUG_TYPE_EX_DLLCHARACTERISTICS:
            put(data, raw, "<I", 0)


# (what is undone, the rule that must fail, the architectures it applies to)
UNDONE = [
    (undo_guard_cf_flag, "BA2008", {"x86", "x64", "arm64"}),
    (undo_guard_flags, "BA2008", {"x86", "x64", "arm64"}),
    (shrink_load_config, "BA2008", {"x86", "x64", "arm64"}),
    (lower_image_base, "BA2001", {"x64", "arm64"}),
    (undo_dynamic_base, "BA2009", {"x86", "x64", "arm64"}),
    (strip_relocations, "BA2009", {"x86", "x64", "arm64"}),
    (execute_import_section, "BA2010", {"x86", "x64", "arm64"}),
    (change_cookie, "BA2012", {"x86", "x64", "arm64"}),
    (undo_nx, "BA2016", {"x86", "x64", "arm64"}),
    (undo_no_seh, "BA2018", {"x86"}),
    (share_data, "BA2019", {"x86", "x64", "arm64"}),
    (execute_data, "BA2021", {"x86", "x64", "arm64"}),
    (undo_cet_compat, "BA2025", {"x64"}),
]

# The procedures the system calls from outside: the page's dialog procedure
# (the export the host hands the page) and the task dialogs' procedures.
DIALOG_PROCEDURES = ["ServicesProxy", "AlignIntroThunk", "AlignSelectThunk", "AlignResultThunk",
                     "CleanIntroThunk", "CleanResultThunk"]
# Called directly only, never through a pointer: no valid target.
DIRECT_ONLY = ["TraceEnabled"]


@unittest.skipUnless(ARCH in check_hardening.MACHINES and MODULE, "run by the build, which names the files")
class HardeningCheck(unittest.TestCase):
    def test_the_release_module_passes_every_rule(self):
        results = check_hardening.check_image(module_image(), ARCH)
        self.assertEqual([], [(rule, evidence) for rule, _, verdict, evidence in results if verdict is False])
        applying = {rule for rule, _, verdict, _ in results if verdict is not None}
        expected = {"BA2008", "BA2009", "BA2010", "BA2012", "BA2016", "BA2019", "BA2021"}
        expected |= {"x86": {"BA2018"}, "x64": {"BA2001", "BA2025"}, "arm64": {"BA2001"}}[ARCH]
        self.assertEqual(expected, applying)

    def test_a_dll_built_without_the_hardening_fails(self):
        expected = {"x86": ["BA2008", "BA2018"], "x64": ["BA2008", "BA2025"], "arm64": ["BA2008"]}[ARCH]
        self.assertEqual(expected, check_hardening.failed_rules(pe_image.load(FIXTURE), ARCH))
        run = subprocess.run([sys.executable, "-B", check_hardening.__file__, "--arch", ARCH, FIXTURE],
                             capture_output=True, text=True)
        self.assertEqual(1, run.returncode, run.stdout)
        for rule in expected:
            self.assertIn("fails %s (" % rule, run.stderr)

    def test_each_rule_fails_when_its_field_is_undone(self):
        original = module_image()
        for undo, rule, arches in UNDONE:
            if ARCH not in arches:
                continue
            with self.subTest(undone=undo.__name__):
                data = bytearray(original.data)
                undo(original, data)
                self.assertIn(rule, check_hardening.failed_rules(pe_image.PeImage(data), ARCH))

    def test_a_module_of_another_machine_fails(self):
        other = {"x86": "x64", "x64": "arm64", "arm64": "x86"}[ARCH]
        self.assertIn("machine", check_hardening.failed_rules(module_image(), other))

    def test_the_guard_table_holds_the_dialog_procedures(self):
        image = module_image()
        rvas = image.guard_function_rvas()
        self.assertTrue(rvas)
        addresses = ["0x%x" % (image.image_base + rva) for rva in rvas]
        run = subprocess.run([ADDR2LINE, "-f", "-C", "-e", MODULE] + addresses, capture_output=True, text=True)
        self.assertEqual(0, run.returncode, run.stderr)
        lines = run.stdout.splitlines()
        self.assertEqual(2 * len(addresses), len(lines), "a function and a place for each address")
        functions = {re.split(r"[(@]", line, 1)[0] for line in lines[0::2]}
        for name in DIALOG_PROCEDURES:
            self.assertIn(name, functions, "%s is no valid call target" % name)
        for name in DIRECT_ONLY:
            self.assertNotIn(name, functions, "%s, never called through a pointer, is a valid call target" % name)


if __name__ == "__main__":
    unittest.main()
