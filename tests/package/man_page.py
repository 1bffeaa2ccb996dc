#!/usr/bin/env python3
"""The installed man page and bash completion name every subcommand the program has and every
option of each, as the program's own --help lists them. Usage: man_page.py GOLFVIEW MAN COMPLETION"""
import re
import subprocess
import sys

golfview, man_file, completion_file = sys.argv[1:4]


def help_of(*args):
    return subprocess.run([golfview, *args, "--help"], capture_output=True, text=True, check=True).stdout


def options(text):
    listing = text.split("Options:", 1)[1].split("\n\n", 1)[0]
    return [n for line in re.findall(r"^  (-\S+)", listing, re.M) for n in line.split(",")]


man = open(man_file).read().replace("\\-", "-")
completion = open(completion_file).read()
top = help_of()
commands = re.findall(r"^  ([a-z][a-z-]*)\s", top.split("Subcommands:", 1)[1], re.M)
missing = []
if len(commands) < 5:
    missing.append(f"only {len(commands)} subcommands read from --help")
for command in commands:
    if f".SS {command}\n" not in man:
        missing.append(f"the man page has no section for {command}")
    entry = re.search(rf"^    {re.escape(command)}\) words='([^']*)'", completion, re.M)
    if not entry:
        missing.append(f"the completion has no case for {command}")
    for option in options(help_of(command)):
        section = man.split(f".SS {command}\n", 1)[-1].split(".SS ", 1)[0]
        if f"\\fB{option}" not in section and f", {option}" not in section:
            missing.append(f"the man page's {command} lacks {option}")
        if entry and option not in entry.group(1).split():
            missing.append(f"the completion of {command} lacks {option}")
for problem in missing:
    print(problem)
sys.exit(1 if missing else 0)
