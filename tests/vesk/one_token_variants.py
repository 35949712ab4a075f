#!/usr/bin/env python3
"""One-token variants of our vesk, and which tests catch each.

    tests/vesk/one_token_variants.py list TREE [--seed N] [--count N]
    tests/vesk/one_token_variants.py run TREE [--seed N] [--count N] [--jobs N]

TREE is a scratch copy of the project with a configured `default` build
(`cmake --preset default` run in it): `run` edits TREE's vesk/ sources in
place, one variant at a time, and puts each file back afterwards, so never
point it at the checkout you work in.

A variant changes one token of a source of vesk/ (every .cpp and .h but the
vendored CLI11 header, the seams and the reference printer): a comparison
or logical operator, + and -, true and false, a `!` dropped, an integer
literal raised by one or set to 0, a string literal cut by its last
character. The sites are drawn in the order a seeded shuffle gives, the same
on every machine for the same sources; one that does not compile is
skipped. For each variant `run` builds TREE and judges it in tiers, stopping
at the first that fails:

  suites  both suites, run whole against the variant (VESK_SUITE_TIMEOUT=10);
  tests   vesk_tests, then under CTest the suites through a linked TMPDIR,
          the bench's paths, the suites' options and the broken-tool matrix
          (whose test build compiles the same sources);
  none    every one of those passed.

The other tests do not run vesk, and readme_tables_current fails on any
change to vesk/ (it hashes what the bench measured), so neither is run.
Each variant prints one JSON line; the last line counts the tiers. A
variant that nothing catches may still be equivalent to vesk: each needs a
look before it counts as a gap.
"""
import argparse
import glob
import json
import os
import random
import re
import subprocess
import time

NOT_VARIED = {"cli11.h", "seams.h", "print_reference_main.cpp"}

SWAPS = {"==": "!=", "!=": "==", "<": "<=", "<=": "<", ">": ">=", ">=": ">", "&&": "||", "||": "&&",
         "+": "-", "-": "+", "true": "false", "false": "true"}
# Binary operators only with blanks around them, as the sources write them,
# which keeps template brackets, << and pointers out.
TOKEN = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/|\b\d+\b|\btrue\b|\bfalse\b|'
                   r' (?:==|!=|<=|>=|<|>|&&|\|\||\+|-) |!(?!=)', re.S)


def sources(tree):
    paths = glob.glob(os.path.join(tree, "vesk", "*.cpp")) + glob.glob(os.path.join(tree, "vesk", "*.h"))
    return sorted(os.path.relpath(p, tree) for p in paths if os.path.basename(p) not in NOT_VARIED)


def sites(tree):
    """Every (path, offset, old, new) outside comments and preprocessor lines."""
    out = []
    for path in sources(tree):
        text = open(os.path.join(tree, path)).read()
        for m in TOKEN.finditer(text):
            tok, start = m.group(0), m.start()
            line_start = text.rfind("\n", 0, start) + 1
            if text[line_start:start].lstrip().startswith("#") or tok.startswith(("//", "/*", "'")):
                continue
            if tok.startswith('"'):
                body = tok[1:-1]
                if body:
                    cut = body[:-2] if body.endswith(("\\n", "\\t", '\\"', "\\\\")) else body[:-1]
                    out.append((path, start, tok, '"' + cut + '"'))
            elif tok.isdigit():
                out.append((path, start, tok, str(int(tok) + 1)))
                if int(tok) > 0:
                    out.append((path, start, tok, "0"))
            elif tok == "!":
                out.append((path, start, tok, ""))
            else:
                core = tok.strip()
                out.append((path, start, tok, tok.replace(core, SWAPS[core])))
    return out


def drawn(tree, seed):
    all_sites = sites(tree)
    random.Random(seed).shuffle(all_sites)
    return all_sites


def describe(site, tree):
    path, start, old, new = site
    line = open(os.path.join(tree, path)).read().count("\n", 0, start) + 1
    return f"{path}:{line}: {old.strip() or old} -> {new.strip() or '(dropped)'}"


def sh(args, cwd, timeout, env=None):
    try:
        p = subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=timeout, env=env)
        return p.returncode, p.stdout + p.stderr
    except subprocess.TimeoutExpired:
        return "timeout", ""


def judge(tree, jobs):
    """The first tier that fails the built variant, and what failed there."""
    env = dict(os.environ, VESK_SUITE_TIMEOUT="10")
    for suite in ("version_changelog", "version_changelog_robustness"):
        rc, _ = sh([f"build/bin/{suite}", "--test-threads", str(jobs)], tree, 900, env)
        if rc != 0:
            return "suites", suite
    rc, out = sh(["build/bin/vesk_tests", "--gtest_brief=1"], tree, 1800)
    if rc != 0:
        failed = sorted({line.split("]", 1)[1].split("(")[0].split(",")[0].strip()
                         for line in out.splitlines() if line.startswith("[  FAILED  ] ") and "." in line})
        return "tests", "vesk_tests: " + (", ".join(failed) if failed else f"status {rc}")
    rc, out = sh(["ctest", "--preset", "default", "-j", str(jobs), "--timeout", "600", "-R",
                  r"^(vesk_suite_through_linked_tmpdir|HookPaths\..*|SuiteOptions\..*|broken_tool_matrix)$"],
                 tree, 3600)
    if rc != 0:
        failed = re.findall(r"^\s*\d+ - (\S+)", out.split("The following tests FAILED:")[-1], re.M)
        return "tests", ", ".join(failed) or f"status {rc}"
    return "none", ""


def run(tree, order, count, jobs):
    tally = {"suites": 0, "tests": 0, "none": 0}
    build = ["cmake", "--build", "--preset", "default", "-j", str(jobs)]
    for index, site in enumerate(order):
        if sum(tally.values()) >= count:
            break
        path, start, old, new = site
        full = os.path.join(tree, path)
        original = open(full).read()
        shown = describe(site, tree)
        open(full, "w").write(original[:start] + new + original[start + len(old):])
        try:
            began = time.time()
            rc, _ = sh(build, tree, 1800)
            if rc != 0:
                print(json.dumps({"index": index, "variant": shown, "caught": "does not compile"}), flush=True)
                continue
            caught, by = judge(tree, jobs)
            tally[caught] += 1
            print(json.dumps({"index": index, "variant": shown, "caught": caught, "by": by,
                              "seconds": round(time.time() - began)}), flush=True)
        finally:
            open(full, "w").write(original)
    sh(build, tree, 1800)
    judged = sum(tally.values())
    print(json.dumps({"variants": judged, "caught by the suites": tally["suites"],
                      "caught by some test": tally["suites"] + tally["tests"], "caught by none": tally["none"]}))


def main():
    ap = argparse.ArgumentParser(description="One-token variants of vesk/ and which tests catch each.")
    ap.add_argument("mode", choices=["list", "run"])
    ap.add_argument("tree", help="a scratch copy of the project with a configured default build")
    ap.add_argument("--seed", type=int, default=29)
    ap.add_argument("--count", type=int, default=30, help="variants that compile, judged or listed")
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    order = drawn(a.tree, a.seed)
    if a.mode == "list":
        for site in order[:a.count]:
            print(describe(site, a.tree))
    else:
        run(a.tree, order, a.count, a.jobs)


if __name__ == "__main__":
    main()
