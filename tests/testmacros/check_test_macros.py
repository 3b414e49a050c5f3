#!/usr/bin/env python3
"""Fails when a test source under tests/ uses one of QtTest's check macros (QTRY_*, QVERIFY*, QCOMPARE*, QFAIL,
QSKIP). The tests are GoogleTest programs: those macros report to QtTest, which no gtest test hears, and on a
failure they only return from the test body, so the test passes having stopped at its first failing check.

Fails as well when a parameterised suite is instantiated without a name generator, or with one that names its
rows by number: its tests are then named "/0", "/1"..., which say nothing and change when a row is added.

check_test_macros.py SOURCE_DIR
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
QT_CHECK = re.compile(r"\b(QTRY_[A-Z_]+|QVERIFY\w*|QCOMPARE\w*|QFAIL|QSKIP)\s*\(")
# Comments, then string and character literals (raw strings first): what they hold is no use of a macro. A quote
# after a digit separates digits (1'000).
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|(?<![0-9A-Fa-f])\'(?:\\.|[^\'\\\n])*\'',
                      re.S)
ADVICE = ("QtTest's check; a failure only returns from the gtest test, which then passes. Use "
          "ASSERT_TRUE(jvztest::waitUntil([&] { return ...; }, boundMs)) from tests/support/WaitUntil.h for a wait, "
          "ASSERT_*/EXPECT_* for a check, GTEST_SKIP() to skip")


INSTANTIATE = re.compile(r"\bINSTANTIATE_TEST_SUITE_P\s*\(")
NAME_ADVICE = ("a parameterised suite without a readable name for each row: give it a name generator from the "
               "row's own words (jvztest::RowName from tests/support/noqt/RowName.h, on a `what` field), never "
               "the row's number")
OPENERS = {"(": ")", "[": "]", "{": "}"}


def instantiation_arguments(code, start):
    """The top-level arguments of the macro call whose opening parenthesis is at start."""
    depth, args, begin = 0, [], start + 1
    for i in range(start, len(code)):
        c = code[i]
        if c in OPENERS:
            depth += 1
        elif c in OPENERS.values():
            depth -= 1
            if depth == 0:
                args.append(code[begin:i])
                return args
        elif c == "," and depth == 1:
            args.append(code[begin:i])
            begin = i + 1
    return args


def blank(match):
    """The literal or comment as spaces, its line breaks kept so that line numbers still hold."""
    return re.sub(r"[^\n]", " ", match.group(0))


def findings_in(path, shown):
    with open(path, encoding="utf-8", errors="replace") as f:
        code = NOT_CODE.sub(blank, f.read())
    for m in QT_CHECK.finditer(code):
        line = code.count("\n", 0, m.start()) + 1
        yield "%s:%d: %s is %s" % (shown, line, m.group(1), ADVICE)
    for m in INSTANTIATE.finditer(code):
        args = instantiation_arguments(code, m.end() - 1)
        if len(args) < 4 or re.search(r"\.index\b", args[3]):
            line = code.count("\n", 0, m.start()) + 1
            yield "%s:%d: INSTANTIATE_TEST_SUITE_P is %s" % (shown, line, NAME_ADVICE)


def check(tests_dir, top):
    findings = []
    for d, dirs, files in os.walk(tests_dir):
        dirs[:] = sorted(x for x in dirs if not x.startswith(("build", ".")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(d, name)
                findings.extend(findings_in(path, os.path.relpath(path, top)))
    return findings


def main():
    top = sys.argv[1]
    findings = check(os.path.join(top, "tests"), top)
    for f in findings:
        print(f)
    print("test macros: %d finding(s) in tests/" % len(findings))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
