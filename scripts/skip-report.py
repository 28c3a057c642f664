#!/usr/bin/env python3
"""Lists every skipped test of ctest JUnit reports with its reason.

    scripts/skip-report.py REPORT.xml...

One line per skipped test: its name and the reason GoogleTest printed (the
text after "Skipped" up to the "[  SKIPPED ]" line). A test may skip only for
a property of the machine it runs on; the reasons allowed start with one of
the texts below (tests/machine/MachineProperties.h). Exits 1 when any test
skipped for another reason, or for none.
"""

import re
import sys
import xml.etree.ElementTree as ET

ALLOWED = (
    "this kernel cannot run 32-bit programs",
    "no real USB device",
    "no real phone",
    "running as root",
)

SKIPPED_AT = re.compile(r":\d+: Skipped\s*$")
SKIPPED_LINE = re.compile(r"^\[  SKIPPED \]")


def reason_of(output):
    """The skip message GoogleTest printed, or "" when it printed none."""
    lines = output.splitlines()
    start = None
    for i, line in enumerate(lines):
        if SKIPPED_AT.search(line):
            start = i + 1
    if start is None:
        return ""
    reason = []
    for line in lines[start:]:
        if SKIPPED_LINE.match(line):
            break
        reason.append(line.strip())
    return " ".join(part for part in reason if part)


def main(paths):
    skipped = []
    for path in paths:
        try:
            root = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as error:
            print(f"skip report: cannot read {path}: {error}", file=sys.stderr)
            return 1
        for case in root.iter("testcase"):
            marker = case.find("skipped")
            if marker is None:
                continue
            output = case.findtext("system-out") or ""
            reason = reason_of(output)
            if not reason and marker.get("message") not in (None, "",
                                                             "SKIP_REGULAR_EXPRESSION_MATCHED"):
                reason = marker.get("message")
            skipped.append((case.get("name", "?"), reason))
    refused = 0
    print(f"skipped tests: {len(skipped)}")
    for name, reason in sorted(skipped):
        allowed = reason.startswith(ALLOWED)
        refused += 0 if allowed else 1
        mark = "" if allowed else "  [not a property of the machine]"
        print(f"  {name}: {reason or '(no reason given)'}{mark}")
    if refused:
        print(f"{refused} test(s) skipped for a reason that is not a property of the machine "
              f"(allowed: {'; '.join(ALLOWED)})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
