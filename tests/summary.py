"""Adds up the JUnit XML files of one test run and prints the closing summary line."""
import pathlib
import sys
import xml.etree.ElementTree as ET


def counts(path):
    root = ET.parse(path).getroot()
    suites = [root] if root.tag == "testsuite" else root.iter("testsuite")
    total = failed = skipped = 0
    for suite in suites:
        cases = suite.findall("testcase")
        for case in cases:
            total += 1
            if case.find("failure") is not None or case.find("error") is not None:
                failed += 1
            elif case.find("skipped") is not None or case.get("status") == "notrun":
                skipped += 1
    return total, failed, skipped


def main():
    folder = pathlib.Path(sys.argv[1])
    total = failed = skipped = 0
    for path in sorted(folder.glob("*.xml")):
        try:
            t, f, s = counts(path)
        except ET.ParseError as error:
            print(f"unreadable results {path.name}: {error}")
            failed += 1
            continue
        total, failed, skipped = total + t, failed + f, skipped + s
    passed = total - failed - skipped
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
