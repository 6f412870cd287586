import base64
import hashlib
import stat
import zipfile

import pytest
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PublicKey

from localservice import minisign, release

UPDATE_PATH = "/updates/stable/windows/x86_64/0.5.5"


async def test_no_update_until_one_is_offered_then_its_package_is_served(local):
    assert (await local.api("GET", UPDATE_PATH)).status == 204
    package = b"signed package bytes"
    await local.control("POST", "/control/update", {
        "status": 200, "answer": {"version": "0.6.0", "body": None, "signature": "c2ln"},
        "package_base64": base64.b64encode(package).decode()})
    offered = await local.api("GET", UPDATE_PATH)
    assert offered.status == 200
    assert offered.json["version"] == "0.6.0" and offered.json["body"] is None
    assert offered.json["url"] == local.api_url + "/updates/package"
    async with local.http.get(offered.json["url"], ssl=local.ssl) as response:
        assert response.headers["Content-Length"] == str(len(package))
        assert await response.read() == package


async def test_a_chunked_package_comes_without_content_length(local):
    package = b"chunked package bytes"
    await local.control("POST", "/control/update", {
        "status": 200, "answer": {"version": "0.6.0", "signature": "c2ln"},
        "package_base64": base64.b64encode(package).decode(), "chunked": True})
    offered = await local.api("GET", UPDATE_PATH)
    async with local.http.get(offered.json["url"], ssl=local.ssl) as response:
        assert "Content-Length" not in response.headers
        assert await response.read() == package


def installed_tree(prefix):
    """A small tree in the installed layout, its program holding the version text."""
    (prefix / "bin").mkdir(parents=True)
    (prefix / "lib/nubrel").mkdir(parents=True)
    (prefix / "share/applications").mkdir(parents=True)
    program = prefix / "bin/nubrel"
    program.write_bytes(b"\x7fELF\0version\x000.5.5\0tail")
    program.chmod(0o755)
    (prefix / "lib/nubrel/libreal.so.1").write_bytes(b"library")
    (prefix / "lib/nubrel/libreal.so").symlink_to("libreal.so.1")
    (prefix / "share/applications/nubrel.desktop").write_text("[Desktop Entry]\n")


def test_a_tree_release_is_the_whole_tree_with_its_modes_and_links_and_a_restamped_program(tmp_path):
    installed_tree(tmp_path / "prefix")
    archive_path = tmp_path / "tree.zip"
    release.tree_archive(tmp_path / "prefix", archive_path, stamp=("0.5.5", "0.5.6"))
    with zipfile.ZipFile(archive_path) as archive:
        entries = {info.filename: info for info in archive.infolist()}
        assert set(entries) == {"bin/nubrel", "lib/nubrel/", "lib/nubrel/libreal.so", "lib/nubrel/libreal.so.1",
                                "share/", "share/applications/", "share/applications/nubrel.desktop"}
        assert archive.read("bin/nubrel") == b"\x7fELF\0version\x000.5.6\0tail"
        assert stat.S_IMODE(entries["bin/nubrel"].external_attr >> 16) == 0o755
        assert stat.S_ISLNK(entries["lib/nubrel/libreal.so"].external_attr >> 16)
        assert archive.read("lib/nubrel/libreal.so") == b"libreal.so.1"
        assert all(info.create_system == 3 for info in entries.values())


def test_versions_are_restamped_only_in_their_own_length():
    assert [release.next_version(v) for v in ("0.5.5", "0.5.9", "0.9.9", "1.10.3")] == ["0.5.6", "0.6.0", "1.0.0", "1.10.4"]
    with pytest.raises(ValueError):
        release.next_version("9.9.9")
    with pytest.raises(ValueError):
        release.restamp(b"\x000.5.5\0", "0.5.5", "0.5.10")
    with pytest.raises(ValueError):
        release.restamp(b"10.5.5\0", "0.5.5", "0.5.6")


def test_the_signature_verifies_with_the_public_key_as_the_build_holds_it(tmp_path):
    key = minisign.make_key(tmp_path / "key")
    assert minisign.make_key(tmp_path / "key").key_id == key.key_id, "an existing key is kept"
    assert (tmp_path / "key/public.txt").read_text().strip() == key.public_text()
    public_file = base64.b64decode(key.public_text()).decode().splitlines()
    raw_key = base64.b64decode(public_file[1])
    lines = base64.b64decode(key.sign(b"package", "nubrel.zip")).decode().splitlines()
    signature = base64.b64decode(lines[1])
    assert raw_key[:2] == b"Ed" and signature[:2] == b"ED" and signature[2:10] == raw_key[2:10]
    verifier = Ed25519PublicKey.from_public_bytes(raw_key[10:])
    verifier.verify(signature[10:], hashlib.blake2b(b"package", digest_size=64).digest())
    comment = lines[2].removeprefix("trusted comment: ").encode()
    verifier.verify(base64.b64decode(lines[3]), signature[10:] + comment)


async def test_a_release_folder_is_offered_by_kind_to_older_clients_only(local, tmp_path):
    key = minisign.make_key(tmp_path / "key")
    package = tmp_path / "nubrel.zip"
    package.write_bytes(b"tree archive")
    release.add_package(tmp_path / "release", "tree", package, "0.5.6", key, body="Notes")
    await local.control("POST", "/control/update", {"release": str(tmp_path / "release")})

    offered = await local.api("GET", "/updates/stable/linux/x86_64/0.5.5?package=tree")
    assert offered.status == 200
    assert {k: offered.json[k] for k in ("version", "body", "package")} == {"version": "0.5.6", "body": "Notes", "package": "tree"}
    assert offered.json["signature"] == release.load(tmp_path / "release")["packages"]["tree"]["signature"]
    async with local.http.get(offered.json["url"], ssl=local.ssl) as response:
        assert await response.read() == b"tree archive"
    for path in ("/updates/stable/linux/x86_64/0.5.6?package=tree", "/updates/stable/linux/x86_64/0.10.0?package=tree",
                 "/updates/stable/linux/x86_64/0.5.5?package=deb", "/updates/stable/linux/x86_64/0.5.5"):
        assert (await local.api("GET", path)).status == 204, path
    assert (await local.api("GET", "/updates/releases/release.json")).status == 404

    await local.control("POST", "/control/update", {"status": 204})
    assert (await local.api("GET", "/updates/stable/linux/x86_64/0.5.5?package=tree")).status == 204
