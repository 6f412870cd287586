"""Update releases the local service offers. A release folder holds "release.json" and the
packages it names, each signed with a test key (minisign.py):

    {"version": "0.5.6", "body": "..." or null,
     "packages": {"tree": {"file": "nubrel-0.5.6.zip", "signature": "..."}, "deb": {...}}}

A "tree" package is a ZIP archive of an installed tree (bin/nubrel, lib/nubrel/, share/) with
each entry's Unix mode; its program may be re-stamped with another version of the same length,
which makes a second version out of one build. A "deb" package is a Debian package as it is."""
import json
import os
import pathlib
import shutil
import stat
import zipfile

RELEASE_FILE = "release.json"
TREE_PARTS = ("bin/nubrel", "lib/nubrel", "share")
PROGRAM = "bin/nubrel"


def next_version(version: str) -> str:
    """The next patch version of the same length, carrying into the minor and major parts."""
    parts = [int(part) for part in version.split(".")]
    for index in reversed(range(len(parts))):
        parts[index] += 1
        candidate = ".".join(str(part) for part in parts)
        if len(candidate) == len(version):
            return candidate
        parts[index] = 0
    raise ValueError(f"no version after {version} has its length")


def restamp(program: bytes, old: str, new: str) -> bytes:
    """The program with its version text `old` replaced by `new`, of the same length."""
    if len(old) != len(new):
        raise ValueError("a re-stamped version keeps the length of the old one")
    marker = b"\0" + old.encode() + b"\0"
    if marker not in program:
        raise ValueError(f"the program holds no version {old}")
    return program.replace(marker, b"\0" + new.encode() + b"\0")


def _entry(name: str, mode: int) -> zipfile.ZipInfo:
    info = zipfile.ZipInfo(name, date_time=(2025, 1, 1, 0, 0, 0))
    info.create_system = 3
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def tree_archive(prefix, archive_path, stamp=None):
    """Archives the tree installed at `prefix`; `stamp` is (old, new) to re-stamp its program."""
    prefix = pathlib.Path(prefix)
    with zipfile.ZipFile(archive_path, "w", compresslevel=1) as archive:
        for part in TREE_PARTS:
            top = prefix / part
            paths = [top] if not top.is_dir() else [top, *sorted(top.rglob("*"))]
            for path in paths:
                name = path.relative_to(prefix).as_posix()
                mode = path.lstat().st_mode
                if stat.S_ISLNK(mode):
                    archive.writestr(_entry(name, stat.S_IFLNK | 0o777), os.readlink(path))
                elif stat.S_ISDIR(mode):
                    archive.writestr(_entry(name + "/", stat.S_IFDIR | 0o755), b"")
                else:
                    data = path.read_bytes()
                    if name == PROGRAM and stamp:
                        data = restamp(data, *stamp)
                    archive.writestr(_entry(name, stat.S_IFREG | (mode & 0o755)), data)


def add_package(folder, kind, package_path, version, key, body=None):
    """Signs the package, keeps it in the release folder and names it in release.json; a release
    of another version is replaced."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    package_path = pathlib.Path(package_path)
    if package_path.parent.resolve() != folder.resolve():
        shutil.copyfile(package_path, folder / package_path.name)
    release_path = folder / RELEASE_FILE
    release = json.loads(release_path.read_text()) if release_path.exists() else {}
    if release.get("version") != version:
        release = {"version": version, "body": body, "packages": {}}
    data = (folder / package_path.name).read_bytes()
    release["packages"][kind] = {"file": package_path.name, "signature": key.sign(data, package_path.name)}
    release_path.write_text(json.dumps(release, indent=2))
    return release


def load(folder):
    """The release in `folder`, or None."""
    path = pathlib.Path(folder) / RELEASE_FILE
    return json.loads(path.read_text()) if path.exists() else None


def version_key(version: str):
    return tuple(int(part) if part.isdigit() else 0 for part in version.split("."))
