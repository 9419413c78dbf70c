#!/usr/bin/env python3
"""Installs the programs and their desktop files into a scratch prefix whose path
holds a blank and a quote, validates the launchers and the AppStream metadata
with the desktop's own tools, and starts each Exec line's program with --help."""
import configparser
import os
import subprocess
import sys
import tempfile

build = sys.argv[1]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def exec_arguments(line):
    """The argument vector of an Exec value: the string escapes undone, then the
    quoted words split as the desktop entry format describes."""
    value = line.replace("\\s", " ").replace("\\n", "\n").replace("\\t", "\t")
    value = value.replace("\\\\", "\\")
    words, word, quoted, i, started = [], "", False, 0, False
    while i < len(value):
        c = value[i]
        if quoted:
            if c == "\\" and i + 1 < len(value):
                word += value[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                word += c
        elif c == '"':
            quoted, started = True, True
        elif c == " ":
            if started or word:
                words.append(word)
            word, started = "", False
        else:
            word += c
        i += 1
    if started or word:
        words.append(word)
    # Field codes are the launcher's to fill; starting without files drops them.
    return [w.replace("%%", "%") for w in words if not (len(w) == 2 and w[0] == "%")]


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


with tempfile.TemporaryDirectory() as scratch:
    prefix = os.path.join(scratch, 'desk "top" $x')
    program = os.path.join(scratch, "Program Files", "Detalex")
    env = dict(os.environ, DETALEX_HKLM=os.path.join(scratch, "hklm.reg"),
               DETALEX_PROGRAM_DIR=program)
    for args in (["--prefix", program], ["--prefix", prefix, "--component", "cadhost"],
                 ["--prefix", prefix, "--component", "desktop"]):
        r = run(["cmake", "--install", build] + args, env=env)
        check(r.returncode == 0, "install " + " ".join(args) + ": " + r.stderr)

    check(not os.path.exists(os.path.join(program, "share")),
          "the desktop files stay out of the program folder")
    apps = os.path.join(prefix, "share", "applications")
    for ident, name in (("org.detalex.Detalex", "Detalex"), ("org.detalex.cadhost", "cadhost")):
        desktop = os.path.join(apps, ident + ".desktop")
        metainfo = os.path.join(prefix, "share", "metainfo", ident + ".metainfo.xml")
        icon = os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps", ident + ".svg")
        check(os.path.isfile(icon), "icon " + icon)
        r = run(["desktop-file-validate", desktop])
        check(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate " + ident +
              ": " + r.stdout + r.stderr)
        r = run(["appstreamcli", "validate", "--no-net", metainfo])
        check(r.returncode == 0, "appstreamcli validate " + ident + ": " + r.stdout + r.stderr)

        entry = configparser.RawConfigParser(strict=True, interpolation=None)
        entry.optionxform = str
        entry.read(desktop, encoding="utf-8")
        fields = entry["Desktop Entry"]
        check(fields.get("Icon") == ident, ident + " names its icon")
        args = exec_arguments(fields["Exec"])
        expected = (os.path.join(program, "Detalex") if name == "Detalex"
                    else os.path.join(prefix, "bin", "cadhost"))
        check(args[:1] == [expected], ident + " Exec starts " + expected + ", not " + repr(args))
        if os.path.isfile(expected):
            r = run(args + ["--help"], env=dict(env, QT_QPA_PLATFORM="offscreen"), timeout=60)
            check(r.returncode == 0 and "usage" in r.stdout.lower(),
                  ident + " --help: " + str(r.returncode) + " " + r.stdout + r.stderr)
        if name == "cadhost":
            check("image/vnd.dxf" in fields.get("MimeType", "").split(";"),
                  "cadhost offers itself for DXF files")

sys.exit(1 if failures else 0)
