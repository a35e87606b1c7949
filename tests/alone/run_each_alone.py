#!/usr/bin/env python3
"""Runs every test of a build alone: each test of a GoogleTest program in a
process of its own (--gtest_filter=Suite.Name), each other ctest test (the
scripts) by itself, with the environment, working folder, time limit and
skip status ctest gives it.  A test that passes only after the tests before
it in its program, or only beside them, fails here.

    run_each_alone.py BUILD_DIR [--jobs N] [--exclude-label LABEL]... [--repeat N]

Prints each failure with its output and a summary line; exits 1 if any
test failed or ran past its time limit.
"""

import argparse
import json
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

DEFAULT_TIMEOUT = 300  # seconds: ctest's limit for our test programs


def ctest_tests(build):
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True, text=True,
                           check=True)
    tests = []
    for test in json.loads(shown.stdout)["tests"]:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(os.environ)
        for pair in props.get("ENVIRONMENT", []):
            name, _, value = pair.partition("=")
            env[name] = value
        tests.append({
            "name": test["name"],
            "command": test["command"],
            "env": env,
            "cwd": props.get("WORKING_DIRECTORY", build),
            "timeout": float(props.get("TIMEOUT", DEFAULT_TIMEOUT)),
            "skip": props.get("SKIP_RETURN_CODE"),
            "labels": props.get("LABELS", []),
        })
    return tests


def is_program(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def gtest_names(test):
    """The full names of a GoogleTest program's tests, or None if it is none."""
    if len(test["command"]) != 1 or not is_program(test["command"][0]):
        return None
    try:
        listed = subprocess.run(test["command"] + ["--gtest_list_tests"], env=test["env"], cwd=test["cwd"],
                                capture_output=True, text=True, timeout=test["timeout"])
    except subprocess.TimeoutExpired:
        return None
    if listed.returncode != 0:
        return None
    names, suite = [], None
    for line in listed.stdout.splitlines():
        if not line.strip() or line.startswith(("Note:", "QStandardPaths")):
            continue
        if not line.startswith(" "):
            suite = line.split()[0] if line.split()[0].endswith(".") else None
        elif suite:
            name = line.split()[0]
            if not name.startswith("DISABLED_") and not suite.startswith("DISABLED_"):
                names.append(suite + name)
    return names


def run(job):
    started = time.monotonic()
    try:
        done = subprocess.run(job["command"], env=job["env"], cwd=job["cwd"], capture_output=True,
                              timeout=job["timeout"])
        status = ("skipped" if job["skip"] is not None and done.returncode == job["skip"]
                  else "passed" if done.returncode == 0 else "failed (status %d)" % done.returncode)
        output = done.stdout + done.stderr
    except subprocess.TimeoutExpired as expired:
        status = "timed out after %d s" % job["timeout"]
        output = (expired.stdout or b"") + (expired.stderr or b"")
    return job, status, time.monotonic() - started, output.decode(errors="replace")


def main():
    parser = argparse.ArgumentParser(description="Runs every test of a build alone.")
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--exclude-label", action="append", default=[])
    parser.add_argument("--repeat", type=int, default=1, help="runs of each test")
    args = parser.parse_args()

    jobs = []
    for test in ctest_tests(args.build):
        if any(label in args.exclude_label for label in test["labels"]):
            continue
        names = gtest_names(test)
        if names is None:
            jobs.append(dict(test, what=test["name"]))
            continue
        for name in names:
            jobs.append(dict(test, what="%s %s" % (test["name"], name),
                             command=test["command"] + ["--gtest_filter=" + name]))
    jobs = jobs * args.repeat

    started = time.monotonic()
    failed, skipped, slowest = [], 0, (0.0, "")
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for job, status, seconds, output in pool.map(run, jobs):
            slowest = max(slowest, (seconds, job["what"]))
            if status == "skipped":
                skipped += 1
            elif status != "passed":
                failed.append(job["what"])
                print("FAILED: %s: %s (%.1f s)\n%s" % (job["what"], status, seconds, output[-6000:]), flush=True)
    print("%d runs alone, %d failed, %d skipped, in %.0f s; the slowest %.1f s (%s)"
          % (len(jobs), len(failed), skipped, time.monotonic() - started, slowest[0], slowest[1]))
    for what in failed:
        print("  failed: " + what)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
