#!/usr/bin/env python3
"""time_limits.py CTEST BUILD_DIR: fails, naming them, when tests of the build
run without a time limit of their own (a hanging test would then stop the
whole run instead of failing)."""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    out = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], check=True, capture_output=True,
                         text=True).stdout
    tests = json.loads(out).get("tests", [])
    unlimited = []
    for t in tests:
        limits = [p.get("value") for p in t.get("properties", []) if p.get("name") == "TIMEOUT"]
        if not limits or not limits[0] or float(limits[0]) <= 0:
            unlimited.append(t["name"])
    for name in unlimited:
        print(f"{name}: no TIMEOUT (use QVL3_TEST_TIMEOUT, cmake/qvl3.cmake)")
    print(f"{len(tests)} tests, {len(unlimited)} without a time limit")
    return 1 if unlimited or not tests else 0


if __name__ == "__main__":
    sys.exit(main())
