#!/usr/bin/env python3
"""Measures zv scan and zv deepscan on a corpus of webshells, and yara with the
engine's rule files alone, per top folder and per language; counts the rows
each mode leaves on benign web applications. Called by run.sh."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

BENIGN = ["/usr/share/wordpress", "/usr/share/phpmyadmin", "/usr/share/mediawiki",
          "/usr/share/roundcube"]

LANGUAGES = [
    ("PHP", re.compile(r"\.(php[2-8]?|pht|phtm|phtml|phps|phar|inc|module)$", re.I)),
    ("JSP", re.compile(r"\.(jspx?|jspf|jsw|jsv|jhtml)$", re.I)),
    ("ASP", re.compile(r"\.(asp|asa|cer|cdx)$", re.I)),
    ("ASP.NET", re.compile(r"\.(aspx|ascx|ashx|asmx|asax|axd|cshtml|vbhtml|soap)$", re.I)),
    ("Perl/CGI", re.compile(r"\.(pl|cgi)$", re.I)),
    ("ColdFusion", re.compile(r"\.(cfml?|cfc)$", re.I)),
]
SCRIPT = re.compile(r"\.(php[2-8]?|pht|phtm|phtml|phps|phar|inc|module|jspx?|jspf|jsw|jsv|jhtml|"
                    r"aspx?|asa|asax|ascx|ashx|asmx|axd|cer|cdx|cshtml|vbhtml|soap|cfml?|cfc|cgi|pl|"
                    r"shtml|stm)$", re.I)


def language(path):
    for name, expr in LANGUAGES:
        if expr.search(path):
            return name
    return "other"


def run_zv(zv, mode, targets, work, results_tool):
    """Runs zv in work; returns {path: ('b' or 's', rule)} and the seconds taken."""
    for name in os.listdir(work):
        if name.startswith("data.db"):
            os.remove(os.path.join(work, name))
    start = time.monotonic()
    proc = subprocess.run([zv, mode] + targets, cwd=work, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    if proc.returncode != 0:
        sys.exit(f"zv {mode} failed with exit code {proc.returncode}")
    # The results file is read through the tool, which knows its layout: records of
    # mark, rule and path bytes, each field ended by a NUL; confirmed ones last.
    out = subprocess.run([results_tool, "rows", os.path.join(work, "data.db")], check=True,
                         stdout=subprocess.PIPE).stdout
    fields = out.split(b"\0")
    found = {}
    for i in range(0, len(fields) - 2, 3):
        found[os.fsdecode(fields[i + 2])] = (fields[i].decode(), fields[i + 1].decode())
    return found, seconds


def detection_rules(rules_dir):
    """The rule names that are detections (type metadata, not a hint)."""
    names = set()
    for name in sorted(os.listdir(rules_dir)):
        if not name.endswith(".yar"):
            continue
        text = open(os.path.join(rules_dir, name), encoding="utf-8").read()
        for m in re.finditer(r"^\s*rule\s+(\w+)\s*\{(.*?)\n\}", text, re.S | re.M):
            if re.search(r"\btype\s*=", m.group(2)) and 'level = "hint"' not in m.group(2):
                names.add(m.group(1))
    return names


def run_yara(rules_dir, files, work):
    """yara with our rule files over the listed files; returns the set of files
    matched by a detection rule."""
    if not shutil.which("yara"):
        return None
    detections = detection_rules(rules_dir)
    rules = sorted(os.path.join(rules_dir, n) for n in os.listdir(rules_dir) if n.endswith(".yar"))
    listing = os.path.join(work, "list.txt")
    with open(listing, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("\n".join(files) + "\n")
    proc = subprocess.run(["yara", "-p", "2", "--scan-list"] + rules + [listing],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    found = set()
    for line in proc.stdout.decode("utf-8", "surrogateescape").splitlines():
        rule, _, path = line.partition(" ")
        if rule in detections:
            found.add(path)
    return found


def rate(hit, total):
    return f"{hit:4d}/{total:<4d} {100.0 * hit / total:5.1f}%" if total else "   -"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zv", required=True)
    ap.add_argument("--results-tool", required=True)
    ap.add_argument("--rules", required=True)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--missed", action="store_true", help="list the files scan misses")
    ap.add_argument("--no-benign", action="store_true", help="skip the benign trees")
    args = ap.parse_args()
    corpus = os.path.abspath(args.corpus)

    files = []
    for root, dirs, names in os.walk(corpus):
        dirs.sort()
        for n in sorted(names):
            files.append(os.path.join(root, n))
    scripts = [f for f in files if SCRIPT.search(f)]

    work = tempfile.mkdtemp(prefix="zv-detect-")
    try:
        scan, t_scan = run_zv(args.zv, "scan", [corpus], work, args.results_tool)
        deep, t_deep = run_zv(args.zv, "deepscan", [corpus], work, args.results_tool)
        yara_scan = run_yara(args.rules, scripts, work)
        yara_deep = run_yara(args.rules, files, work)

        def group_of(path):
            rel = os.path.relpath(path, corpus)
            return rel.split(os.sep)[0] if os.sep in rel else "."

        groups = {}
        for f in files:
            for key in ("folder " + group_of(f), "lang " + language(f), "all"):
                groups.setdefault(key, []).append(f)

        print(f"corpus: {corpus} ({len(files)} files); zv scan {t_scan:.1f} s, deepscan {t_deep:.1f} s")
        header = f"{'':44s} {'zv scan':>16s} {'confirmed':>16s} {'zv deepscan':>16s} {'confirmed':>16s}"
        if yara_scan is not None:
            header += f" {'yara (scan set)':>16s} {'yara -r':>16s}"
        print(header)
        order = sorted(k for k in groups if k.startswith("folder ")) + \
            [k for k in ("lang " + n for n, _ in LANGUAGES + [("other", None)]) if k in groups] + ["all"]
        for key in order:
            members = groups[key]
            n = len(members)
            row = f"{key:44s} {rate(sum(f in scan for f in members), n):>16s}"
            row += f" {rate(sum(scan.get(f, ('',))[0] == 'b' for f in members), n):>16s}"
            row += f" {rate(sum(f in deep for f in members), n):>16s}"
            row += f" {rate(sum(deep.get(f, ('',))[0] == 'b' for f in members), n):>16s}"
            if yara_scan is not None:
                row += f" {rate(sum(f in yara_scan for f in members), n):>16s}"
                row += f" {rate(sum(f in yara_deep for f in members), n):>16s}"
            print(row)

        if args.missed:
            print("\nmissed by zv scan:")
            for f in files:
                if f not in scan:
                    print("  " + os.path.relpath(f, corpus))
            print("\nfound by zv scan as suspicious only:")
            for f in files:
                if scan.get(f, ("",))[0] == "s":
                    print(f"  {os.path.relpath(f, corpus)}  ({scan[f][1]})")

        if not args.no_benign:
            print("\nrows on benign trees:        zv scan  zv deepscan")
            for tree in BENIGN:
                if not os.path.isdir(tree):
                    print(f"  {tree:28s} (not installed)")
                    continue
                s, _ = run_zv(args.zv, "scan", [tree], work, args.results_tool)
                d, _ = run_zv(args.zv, "deepscan", [tree], work, args.results_tool)
                print(f"  {tree:28s} {len(s):7d}  {len(d):11d}")
                for path, (mark, rule) in sorted({**s, **d}.items()):
                    print(f"      {mark} {rule} {path}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
