#!/usr/bin/env python3
"""Every function the engine declares or defines with C linkage is noexcept: an exception must
stop at the boundary instead of unwinding through a module's or host's C frames. Scans the
public headers and the engine sources given on the command line (files or folders) and lists
each C-linkage function whose declaration or definition lacks noexcept / OV_NOEXCEPT.
  check_noexcept.py PATH...            exit status 1 and one line per offender when any is found
  check_noexcept.py --selftest FILE    the offenders found in FILE are its lines marked "offends"
"""
import os
import re
import sys

# Functions that unwind the calling thread's stack on purpose.
UNWINDING = {"thread_ExitThread"}

SOURCE_SUFFIXES = (".h", ".cpp", ".cc")
ATTRIBUTES = ("__attribute__", "alignas", "decltype", "__declspec")


def strip(text):
    """The text without comments, string and character literals and preprocessor lines; line
    breaks are kept so that offenders can be reported by line."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            while i < n and text[i] != "\n":  # a directive, with its continuation lines
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            # keep "C" so that extern "C" is still seen
            out.append('"C"' if text[i:j + 1] == '"C"' else '""')
            i = j + 1
            continue
        if c == "\n":
            at_line_start = True
        elif not c.isspace():
            at_line_start = False
        out.append(c)
        i += 1
    return "".join(out)


TOKEN = re.compile(r'"C"|""|[A-Za-z_]\w*|\d\w*|::|\S')


def tokens(text):
    line = 1
    pos = 0
    for m in TOKEN.finditer(text):
        line += text.count("\n", pos, m.start())
        pos = m.start()
        yield m.group(), line


def offenders(path):
    toks = list(tokens(strip(open(path, encoding="utf-8", errors="replace").read())))
    found = []
    # C-linkage regions: the depth of braces at which one opened, and whether the statement now
    # being read is under a single-declaration extern "C".
    regions = []
    depth = 0
    single = False
    stmt = []  # tokens of the current statement at a C-linkage level
    i = 0
    while i < len(toks):
        tok, line = toks[i]
        in_c = single or (regions and regions[-1] == depth)
        if tok == "extern" and i + 1 < len(toks) and toks[i + 1][0] == '"C"':
            if i + 2 < len(toks) and toks[i + 2][0] == "{":
                depth += 1
                regions.append(depth)
                i += 3
            else:
                single = True
                stmt = []
                i += 2
            continue
        if tok == "OV_BEGIN_DECLS":
            depth += 1
            regions.append(depth)
            i += 1
            continue
        if tok == "OV_END_DECLS":
            if regions:
                regions.pop()
            depth -= 1
            i += 1
            continue
        if tok == "{":
            if in_c:
                check(stmt, path, found)
                stmt = []
                single = False
            depth += 1
        elif tok == "}":
            if regions and regions[-1] == depth:
                regions.pop()
            depth -= 1
            stmt = []
        elif tok == ";":
            if in_c:
                check(stmt, path, found)
                single = False
            stmt = []
        elif in_c:
            stmt.append((tok, line))
        i += 1
    return found


def drop_attributes(stmt):
    """[stmt] without __attribute__((...)) and the like, which hold parentheses of their own."""
    out = []
    j = 0
    while j < len(stmt):
        if stmt[j][0] in ATTRIBUTES and j + 1 < len(stmt) and stmt[j + 1][0] == "(":
            level = 0
            j += 1
            while j < len(stmt):
                level += {"(": 1, ")": -1}.get(stmt[j][0], 0)
                j += 1
                if level == 0:
                    break
            continue
        out.append(stmt[j])
        j += 1
    return out


def check(stmt, path, found):
    """[stmt] is one declaration or a definition's head: a function when a name is followed by a
    parameter list at the top level, not a typedef, a pointer or a variable."""
    stmt = drop_attributes(stmt)
    words = [t for t, _ in stmt]
    if not words or words[0] in ("typedef", "using", "static_assert", "static"):
        return  # static: internal linkage, whatever block it stands in
    level = 0
    for w in words:
        level += {"(": 1, ")": -1}.get(w, 0)
        if w == "=" and level == 0:
            return  # a variable with its initialiser
    # the name is the word before the first parameter list
    k = next((j for j, w in enumerate(words) if w == "(" and j > 0 and
              re.match(r"[A-Za-z_]\w*$", words[j - 1])), None)
    if k is None:
        return
    name = words[k - 1]
    if k + 1 < len(words) and words[k + 1] == "*":
        return  # a function pointer variable
    level = 0
    for j in range(k, len(words)):
        if words[j] == "(":
            level += 1
        elif words[j] == ")":
            level -= 1
            if level == 0:
                tail = words[j + 1:]
                break
    else:
        return
    if "noexcept" in tail or "OV_NOEXCEPT" in tail or name in UNWINDING:
        return
    found.append(f"{path}:{stmt[k - 1][1]}: {name} has C linkage and is not noexcept")


def main(paths):
    found = []
    for top in paths:
        files = [top] if os.path.isfile(top) else sorted(
            os.path.join(d, f) for d, _, fs in os.walk(top) for f in fs if f.endswith(SOURCE_SUFFIXES))
        for f in files:
            found.extend(offenders(f))
    for line in found:
        print(line)
    return 1 if found else 0


def selftest(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    want = {n for n, text in enumerate(lines, 1) if "offends" in text and n > 2}
    got = {int(f.split(":")[1]) for f in offenders(path)}
    for n in sorted(want - got):
        print(f"{path}:{n}: offender not found")
    for n in sorted(got - want):
        print(f"{path}:{n}: reported but not an offender")
    return 0 if want == got else 1


if __name__ == "__main__":
    if sys.argv[1:2] == ["--selftest"]:
        sys.exit(selftest(sys.argv[2]))
    sys.exit(main(sys.argv[1:]))
