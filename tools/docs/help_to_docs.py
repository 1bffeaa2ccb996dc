#!/usr/bin/env python3
"""The golfview man page and bash completion, written from the built program's own --help, so
that neither can drift from the commands. Usage: help_to_docs.py GOLFVIEW MAN_PAGE COMPLETION"""
import re
import subprocess
import sys


def run(program, *args):
    return subprocess.run([program, *args], capture_output=True, text=True, check=True).stdout


def parse(text):
    """A command's help: its summary line, usage, positionals, options and example."""
    lines = text.splitlines()
    command = {"summary": lines[0].strip(), "usage": "", "positionals": [], "options": [], "example": ""}
    section = None
    for index, line in enumerate(lines):
        if line.startswith("Usage:"):
            command["usage"] = re.sub(r"^Usage: \S*golfview", "golfview", line).strip()
        elif re.match(r"^[A-Z][A-Za-z ]*:$", line):
            section = line[:-1]
        elif section == "Example" and line.strip():
            command["example"] = line.strip()
        elif section in ("Options", "Positionals") and line.startswith("  ") and not line.startswith("   "):
            parts = re.split(r"\s{2,}", line.strip(), maxsplit=1)
            head = parts[0]
            help_text = parts[1] if len(parts) > 1 else ""
            if not help_text and index + 1 < len(lines) and lines[index + 1].startswith("    "):
                help_text = lines[index + 1].strip()
            names, _, kind = head.partition(" ")
            entry = {"names": names.split(","), "kind": kind, "help": help_text}
            command["options" if section == "Options" else "positionals"].append(entry)
        elif section == "Subcommands" and line.startswith("  "):
            name, _, summary = line.strip().partition(" ")
            command.setdefault("subcommands", []).append(name)
    return command


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return ("\\&" + text) if text[:1] in (".", "'") else text


def man_page(version, top, commands):
    out = [
        f'.TH GOLFVIEW 1 "" "golfview {version}" "User Commands"',
        ".SH NAME",
        "golfview \\- " + roff(top["summary"].split(": ", 1)[-1]),
        ".SH SYNOPSIS",
        ".B golfview",
        "[\\fIOPTIONS\\fR] \\fISUBCOMMAND\\fR [\\fIARGUMENTS\\fR]",
        ".SH DESCRIPTION",
        roff(top["summary"]) + ".",
        "Each subcommand below says what it does, its arguments and an example.",
        "Exit status: 0 success, 1 failure, 2 usage error.",
        ".SH OPTIONS",
    ]
    for option in top["options"]:
        out += [".TP", "\\fB" + roff(", ".join(option["names"])) + "\\fR", roff(option["help"])]
    out.append(".SH SUBCOMMANDS")
    for name, command in commands.items():
        out += [".SS " + roff(name), roff(command["summary"]), ".PP", ".B " + roff(command["usage"])]
        for entry in command["positionals"] + command["options"]:
            label = "\\fB" + roff(", ".join(entry["names"])) + "\\fR"
            if entry["kind"]:
                label += " \\fI" + roff(entry["kind"]) + "\\fR"
            out += [".TP", label, roff(entry["help"])]
        if command["example"]:
            out += [".PP", "Example:", ".PP", ".RS", ".nf", roff(command["example"]), ".fi", ".RE"]
    out += [".SH SEE ALSO", "The C API reference and the guide in /usr/share/doc/golfview."]
    return "\n".join(out) + "\n"


def completion(top, commands):
    cases = []
    for name, command in commands.items():
        words = " ".join(n for o in command["options"] for n in o["names"])
        cases.append(f"    {name}) words='{words}' ;;")
    top_words = " ".join(list(commands) + [n for o in top["options"] for n in o["names"]])
    return f"""# bash completion for golfview, written from its --help
_golfview() {{
  local cur=${{COMP_WORDS[COMP_CWORD]}} command="" words i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${{COMP_WORDS[i]}} in -*) ;; *) command=${{COMP_WORDS[i]}}; break ;; esac
  done
  case $command in
    "") words='{top_words}' ;;
{chr(10).join(cases)}
    *) words='' ;;
  esac
  if [[ -z $command || $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}}
complete -o filenames -F _golfview golfview
"""


def main():
    program, man_file, completion_file = sys.argv[1:4]
    version = run(program, "--version").split()[-1]
    top = parse(run(program, "--help"))
    commands = {name: parse(run(program, name, "--help")) for name in top.get("subcommands", [])}
    with open(man_file, "w") as f:
        f.write(man_page(version, top, commands))
    with open(completion_file, "w") as f:
        f.write(completion(top, commands))


if __name__ == "__main__":
    main()
