"""Installs the build into a scratch prefix, checks what a desktop needs from it (the program, the
bundle, the menu entry, the icons, the AppStream metadata) and starts the installed program."""

import gzip
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

BUILD = Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build/default")
APP_ID = "com.ostrelvane.lectern"
ICON_SIZES = (48, 64, 128, 256, 512)


def pngSize(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory(prefix="lectern-install-")
        cls.prefix = Path(cls._tmp.name) / "prefix"
        done = subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(cls.prefix)],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError("cmake --install failed: " + done.stderr)

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def run_installed(self, script, *options):
        data = Path(self._tmp.name) / "data"
        return subprocess.run([str(self.prefix / "bin/lectern"), "--headless", "--script", "-",
                               "--data-dir", str(data), *options],
                              input=script, capture_output=True, text=True, timeout=120)

    def test_the_files_a_desktop_needs(self):
        share = self.prefix / "share"
        for path in [self.prefix / "bin/lectern", self.prefix / "lib/lectern/lectern-window.so",
                     share / "lectern/library.json", share / "lectern/library.index.json",
                     share / "lectern/self_advert/app_list.xml",
                     share / f"applications/{APP_ID}.desktop", share / f"metainfo/{APP_ID}.metainfo.xml"]:
            with self.subTest(path=path.relative_to(self.prefix)):
                self.assertTrue(path.is_file())
        self.assertTrue(os.access(self.prefix / "bin/lectern", os.X_OK))
        notes = sorted(str(p.relative_to(share)) for p in (share / "lectern").rglob("*.md"))
        self.assertEqual(notes, [], "notes for the content's authors are not installed")
        bundle = json.loads((share / "lectern/library.json").read_text(encoding="utf-8"))
        for sound in bundle["sounds"].values():
            self.assertTrue((share / "lectern" / sound["file"]).is_file(), sound["file"])
        for font in bundle["fonts"]:
            self.assertTrue((share / "lectern" / font["file"]).is_file(), font["file"])
        for size in ICON_SIZES:
            with self.subTest(icon=size):
                icon = share / f"icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
                self.assertEqual(pngSize(icon), (size, size))

    def test_each_licence_is_installed_with_what_it_covers(self):
        share = self.prefix / "share"
        fonts = share / "lectern/fonts"
        self.assertIn("SIL OPEN FONT LICENSE Version 1.1", (fonts / "OFL-1.1.txt").read_text())
        notices = (fonts / "COPYRIGHT").read_text()
        bundle = json.loads((share / "lectern/library.json").read_text(encoding="utf-8"))
        for font in bundle["fonts"]:
            with self.subTest(font=font["file"]):
                self.assertIn(Path(font["file"]).name, notices)
        copyright_file = (share / "doc/lectern/copyright").read_text()
        named = {line.split(":", 1)[1].strip() for line in copyright_file.splitlines()
                 if line.startswith("License:")}
        self.assertEqual(named, {"Apache-2.0", "CC-BY-SA-4.0", "OFL-1.1", "CC0-1.0"})
        for licence in named:
            with self.subTest(licence=licence):
                self.assertTrue((share / f"doc/lectern/LICENSES/{licence}.txt").is_file())
        metainfo = (share / f"metainfo/{APP_ID}.metainfo.xml").read_text()
        self.assertIn("<project_license>Apache-2.0 AND CC-BY-SA-4.0 AND OFL-1.1</project_license>",
                      metainfo)

    def test_the_manual_page_lists_every_option_of_the_help(self):
        program = str(self.prefix / "bin/lectern")
        version = subprocess.run([program, "--version"], capture_output=True, text=True)
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertRegex(version.stdout, r"\Alectern [0-9]+\.[0-9]+(\.[0-9]+)*\n\Z")
        usage = subprocess.run([program, "--help"], capture_output=True, text=True).stdout
        options = {line.split()[0] for line in usage.splitlines() if line.startswith("  --")}
        self.assertTrue({"--help", "--version", "--data-dir", "--assets"} <= options, options)
        page = Path(self._tmp.name) / "lectern.1"
        page.write_bytes(gzip.decompress((self.prefix / "share/man/man1/lectern.1.gz").read_bytes()))
        # plain text: no overstrikes for bold and underline, no escapes
        done = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-ww", str(page)],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        shown = done.stdout
        for option in options:
            with self.subTest(option=option):
                self.assertIn(option, shown)
        self.assertIn(version.stdout.split()[1], shown)

    def test_the_menu_entry_and_the_metadata_pass_their_validators(self):
        share = self.prefix / "share"
        entry = share / f"applications/{APP_ID}.desktop"
        checks = [["desktop-file-validate", str(entry)],
                  ["appstreamcli", "validate", "--no-net", "--pedantic", str(share / f"metainfo/{APP_ID}.metainfo.xml")]]
        for command in checks:
            with self.subTest(tool=command[0]):
                done = subprocess.run(command, capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertNotIn("P:", done.stdout)  # not even pedantic remarks
        fields = dict(line.split("=", 1) for line in entry.read_text().splitlines() if "=" in line)
        self.assertEqual(fields["Exec"], "lectern")
        self.assertEqual(fields["Icon"], APP_ID)
        # the window's class, which the program sets to the desktop id, matches it to this entry
        self.assertEqual(fields["StartupWMClass"], APP_ID)

    def test_the_installed_program_finds_its_bundle_under_the_prefix(self):
        done = self.run_installed("wait 500\nclick btnPlay\nwait 2000\nstate\nquit\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        answers = [json.loads(line) for line in done.stdout.splitlines()]
        self.assertTrue(all(a["ok"] for a in answers), answers)
        self.assertEqual(answers[3]["main"]["label"], "main")  # the reader, past the start screen
        # without the bundle the program stops, naming the place it looked in
        moved = self.prefix / "share/lectern-moved"
        (self.prefix / "share/lectern").rename(moved)
        try:
            done = self.run_installed("quit\n")
        finally:
            moved.rename(self.prefix / "share/lectern")
        self.assertEqual(done.returncode, 1)
        self.assertIn(str(self.prefix / "share/lectern"), done.stderr)
        self.assertEqual(len(done.stderr.strip().splitlines()), 1, done.stderr)


if __name__ == "__main__":
    unittest.main()
