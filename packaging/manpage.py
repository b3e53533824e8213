"""Writes lectern's manual page from what the program itself prints for --help and --version, so
that the page lists exactly the options the built program takes.

    python3 manpage.py PROGRAM OUT [RUNNER...]
"""
import re
import subprocess
import sys

OPTION = re.compile(r"^  (-\S+(?: \S+)?)\s{2,}(.*)$")


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def page(usage, version):
    lines = usage.splitlines()
    description, options, commands = [], [], []
    part = "description"
    column = 0
    for line in lines[1:]:
        if line == "options:":
            part = "options"
        elif line.startswith("commands of a script"):
            part = "commands"
        elif part == "description":
            description.append(line)
        elif part == "options":
            match = OPTION.match(line)
            if match:
                options.append([match.group(1), [match.group(2)]])
                column = match.start(2)
            elif options and len(line) - len(line.lstrip()) == column:
                # the sentence goes on under the option's text
                options[-1][1][-1] += " " + line.strip()
            elif options:
                options[-1][1].append(line.strip())
        else:
            commands.append(line.strip())
    name, number = version.split()
    out = [f'.TH LECTERN 1 "" "{roff(name)} {roff(number)}" "User Commands"',
           ".SH NAME", "lectern \\- an illustrated primer of the Arabic script of the Quran",
           ".SH SYNOPSIS", ".B lectern", "[\\fIoptions\\fR]", ".SH DESCRIPTION",
           roff(" ".join(description)), ".SH OPTIONS"]
    for option, text in options:
        words = option.split(" ", 1)
        head = f".BR {roff(words[0])}" if len(words) == 1 else \
            f".BI {roff(words[0])} \" \" {roff(words[1])}"
        out += [".TP", head, roff(text[0])]
        for more in text[1:]:
            out += [".br", roff(more)]
    if commands:
        out += [".SH SCRIPT COMMANDS",
                "With \\fB\\-\\-script\\fR, one command a line, each answered with one line of JSON:",
                roff(" ".join(commands))]
    out += [".SH FILES", ".TP", ".I share/lectern",
            "the primer's bundle, beside the program's own folder",
            ".SH SEE ALSO", "The project's README.md and docs/ARCHITECTURE.md."]
    return "\n".join(out) + "\n"


def main():
    program, target, runner = sys.argv[1], sys.argv[2], sys.argv[3:]
    usage = subprocess.run([*runner, program, "--help"], capture_output=True, text=True,
                           check=True).stdout
    version = subprocess.run([*runner, program, "--version"], capture_output=True, text=True,
                             check=True).stdout.strip()
    with open(target, "w", encoding="utf-8") as out:
        out.write(page(usage, version))


if __name__ == "__main__":
    main()
