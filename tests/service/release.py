#!/usr/bin/env python3
"""Makes the test update key and the update releases that the local service offers
(localservice/release.py). Never for a release that real users update from: the key is a test key.

    release.py key KEY_DIR
    release.py tree --prefix PREFIX --key KEY_DIR --out RELEASE_DIR [--version V] [--body TEXT]
    release.py deb --package FILE --version V --key KEY_DIR --out RELEASE_DIR

`tree` archives the tree installed at PREFIX as the next version (the next patch version of
build-info.json's by default), its program re-stamped with that version."""
import argparse
import json
import pathlib
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from localservice import minisign, release  # noqa: E402


def build_version():
    return json.loads((HERE.parent.parent / "build-info.json").read_text())["version"]


def arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    key = commands.add_parser("key", help="make the key in KEY_DIR unless it has one")
    key.add_argument("folder")
    tree = commands.add_parser("tree", help="a release of an installed tree")
    tree.add_argument("--prefix", required=True)
    tree.add_argument("--key", required=True)
    tree.add_argument("--out", required=True)
    tree.add_argument("--version")
    tree.add_argument("--body")
    deb = commands.add_parser("deb", help="a release of a Debian package")
    deb.add_argument("--package", required=True)
    deb.add_argument("--version", required=True)
    deb.add_argument("--key", required=True)
    deb.add_argument("--out", required=True)
    return parser.parse_args()


def main():
    args = arguments()
    if args.command == "key":
        print(minisign.make_key(args.folder).public_text())
        return
    key = minisign.load_key(args.key)
    if args.command == "deb":
        release.add_package(args.out, "deb", args.package, args.version, key)
        return
    current = build_version()
    version = args.version or release.next_version(current)
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=out) as scratch:
        archive = pathlib.Path(scratch) / f"nubrel-{version}.zip"
        release.tree_archive(args.prefix, archive, stamp=(current, version) if version != current else None)
        release.add_package(out, "tree", archive, version, key, args.body)


if __name__ == "__main__":
    main()
