"""What ./test says after the tests: every failed test with its output, every skipped test with
the reason it gave, the slowest test, and the summary line, read from ctest's JUnit results.

Usage: test_report.py --label LABEL --seconds N --log LOG RESULTS_XML
Exits 1 when a test failed or the results cannot be read.
"""

import argparse
import re
import sys
import xml.etree.ElementTree as ET

# The output of a failed test is shown up to this many lines from its end (the rest is in the
# log); a skip's reason is a few lines at most.
FAILURE_LINES = 60


def skip_reason(output, message):
    """GoogleTest prints 'FILE:LINE: Skipped', then the reason, then '[  SKIPPED ] NAME'."""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.rstrip().endswith(": Skipped"):
            reason = []
            for rest in lines[i + 1:]:
                if rest.startswith("[  SKIPPED ]"):
                    break
                if rest.strip():
                    reason.append(rest.strip())
            if reason:
                return " ".join(reason)
    for line in lines:
        m = re.match(r"\[  SKIPPED \] (.*)", line)
        if m:
            return m.group(1)
    return message or "no reason given"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--label", default="test")
    parser.add_argument("--seconds", type=int, default=0)
    parser.add_argument("--log", default="build/test.log")
    parser.add_argument("results")
    args = parser.parse_args()
    label = args.label
    try:
        suite = ET.parse(args.results).getroot()
    except (OSError, ET.ParseError) as e:
        print(f"{label}: cannot read ctest's results ({e}); see {args.log}", file=sys.stderr)
        return 1
    passed, failed, skipped = [], [], []
    for case in suite.iter("testcase"):
        name = case.get("name", "?")
        seconds = float(case.get("time", "0") or 0)
        output = case.findtext("system-out") or ""
        status = case.get("status", "")
        if case.find("failure") is not None or status == "fail":
            failed.append((name, seconds, output))
        elif case.find("skipped") is not None or status in ("notrun", "disabled"):
            message = case.find("skipped").get("message", "") if case.find("skipped") is not None else status
            skipped.append((name, skip_reason(output, message)))
        else:
            passed.append((name, seconds))
    for name, seconds, output in failed:
        lines = output.rstrip().splitlines()
        shown = lines[-FAILURE_LINES:]
        print(f"{label}: FAILED {name} ({seconds:.1f} s)")
        if len(lines) > len(shown):
            print(f"  ... {len(lines) - len(shown)} earlier lines are in {args.log}")
        for line in shown:
            print(f"  {line}")
    for name, reason in skipped:
        print(f"{label}: skipped {name}: {reason}")
    timed = [(s, n) for n, s in passed] + [(s, n) for n, s, _ in failed]
    if timed:
        seconds, name = max(timed)
        print(f"{label}: the slowest test: {name} ({seconds:.1f} s); "
              f"{args.seconds} s in all; the full log is {args.log}")
    if not timed and not skipped:
        print(f"{label}: no test ran")
        return 1
    print(f"{label}: {len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
