#!/usr/bin/env python3
"""The rule of the program's texts in its sources (the root CMakeLists.txt,
tarvok_library), as cp932lit keeps it: small sources through the tool, and
what it makes of them or why it refuses them.

Usage: check_texts.py CP932LIT.  Prints what breaks; exits 1 if anything does.
"""
import os
import subprocess
import sys
import tempfile

tool = sys.argv[1]
problems = []


def run(*args):
    return subprocess.run([tool, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)


with tempfile.TemporaryDirectory(prefix="tarvok-texts-") as folder:

    def source(name, text):
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    # A .cpp: each narrow literal's non-ASCII characters become the octal
    # escapes of their code page 932 bytes (能 is 94 5C: the 5C stays no
    # backslash; ﾉ is one byte; a letter a-f after them stays a letter);
    # u"…", comments and everything outside literals stay as they are.
    cases = [
        ('"能ﾉab"', '"\\224\\134\\311ab"'),
        ("'ﾉ'", "'\\311'"),
        ('"a\\"能"', '"a\\"\\224\\134"'),
        ('u"能"', 'u"能"'),
        ('QString::fromUtf16(u"検索")', 'QString::fromUtf16(u"検索")'),
        ('"ascii" // 能 "能"', '"ascii" // 能 "能"'),
        ('"x" /* "能" */', '"x" /* "能" */'),
        ('R"(ascii)"', 'R"(ascii)"'),
        ('u8"検索"', 'u8"検索"'),  # UTF-8, as it stands
        ("u'.' + 1'000", "u'.' + 1'000"),  # a prefixed character; a digit separator
    ]
    for text, expected in cases:
        path = source("one.cpp", f"auto x = {text};\n")
        out = os.path.join(folder, "out.cpp")
        result = run(path, out)
        if result.returncode != 0:
            problems.append(f"{text}: refused: {result.stderr.decode().strip()}")
            continue
        with open(out, encoding="utf-8") as f:
            made = f.read()
        if made != f'#line 1 "{path}"\nauto x = {expected};\n':
            problems.append(f"{text}: made {made!r}, not {expected!r}")

    # Refused, with the file and the line: non-ASCII text anywhere else.
    refused = [
        'QStringLiteral("検索")',
        'QString::fromUtf8("検索")',
        'QLatin1String("é")',
        'tr("検索")',
        'L"検索"',
        'U"検索"',
        'R"(検索)"',
        '"😀"',  # no code page 932 form
    ]
    for text in refused:
        path = source("two.cpp", f"// line 1\nauto x = {text};\n")
        result = run(path, os.path.join(folder, "out.cpp"))
        if result.returncode == 0:
            problems.append(f"{text}: not refused")
        elif f"{path}:2:" not in result.stderr.decode():
            problems.append(f"{text}: refused without the file and line: {result.stderr.decode().strip()}")

    # Headers are compiled as they are: u"…" only, and the stamp only when
    # every one passes.
    good = source("good.h", 'inline const char16_t kName[] = u"検索";\ninline const char kUtf8[] = u8"検索";\n'
                          'inline const char kAscii[] = "find";\n')
    bad = source("bad.h", '#pragma once\ninline const char kName[] = "検索";\n')
    stamp = os.path.join(folder, "stamp")
    if run("--check", stamp, good).returncode != 0 or not os.path.exists(stamp):
        problems.append("a header of u\"…\" and ASCII texts: refused")
    os.unlink(stamp)
    result = run("--check", stamp, good, bad)
    if result.returncode == 0 or os.path.exists(stamp):
        problems.append("a header with a narrow non-ASCII literal: not refused")
    elif f"{bad}:2:" not in result.stderr.decode():
        problems.append(f"the header refused without the file and line: {result.stderr.decode().strip()}")

for p in problems:
    print(p)
print(f"{len(problems)} problems")
sys.exit(1 if problems else 0)
