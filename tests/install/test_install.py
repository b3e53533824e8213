"""Installs the build into a scratch prefix, checks what a desktop needs from it (the program, the
bundle, the menu entry, the icons, the AppStream metadata) and starts the installed program."""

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
        bundle = json.loads((share / "lectern/library.json").read_text(encoding="utf-8"))
        for sound in bundle["sounds"].values():
            self.assertTrue((share / "lectern" / sound["file"]).is_file(), sound["file"])
        for font in bundle["fonts"]:
            self.assertTrue((share / "lectern" / font["file"]).is_file(), font["file"])
        for size in ICON_SIZES:
            with self.subTest(icon=size):
                icon = share / f"icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
                self.assertEqual(pngSize(icon), (size, size))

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
