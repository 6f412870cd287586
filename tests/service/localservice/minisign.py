"""minisign keys and signatures, as the client verifies them: Ed25519 over the BLAKE2b-512 of the
file (the prehashed form), and a second signature over that one and the trusted comment. The key
and the signature travel as base64 of their whole minisign file text, as the build holds the key.

A key folder holds "secret.json" (key id and seed, hex, mode 0600) and "public.txt" (the public
key as the build reads it). Made for tests and local runs only, never committed."""
import base64
import hashlib
import json
import os
import pathlib
import secrets
import time

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

SECRET_FILE = "secret.json"
PUBLIC_FILE = "public.txt"


class Key:
    def __init__(self, key_id: bytes, seed: bytes):
        self.key_id = key_id
        self.private = Ed25519PrivateKey.from_private_bytes(seed)

    @property
    def key_id_text(self):
        return self.key_id[::-1].hex().upper()

    def public_text(self):
        """Base64 of the public key file: 152 characters."""
        raw = self.private.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
        line = base64.b64encode(b"Ed" + self.key_id + raw).decode()
        text = f"untrusted comment: minisign public key {self.key_id_text}\n{line}\n"
        return base64.b64encode(text.encode()).decode()

    def sign(self, data: bytes, file_name: str) -> str:
        """Base64 of the signature file for `data`."""
        signature = self.private.sign(hashlib.blake2b(data, digest_size=64).digest())
        comment = f"timestamp:{int(time.time())}\tfile:{file_name}\thashed"
        global_signature = self.private.sign(signature + comment.encode())
        text = ("untrusted comment: signature from minisign secret key\n"
                f"{base64.b64encode(b'ED' + self.key_id + signature).decode()}\n"
                f"trusted comment: {comment}\n"
                f"{base64.b64encode(global_signature).decode()}\n")
        return base64.b64encode(text.encode()).decode()


def make_key(folder) -> Key:
    """The key in `folder`, made there first when it has none."""
    folder = pathlib.Path(folder)
    if (folder / SECRET_FILE).exists():
        return load_key(folder)
    folder.mkdir(parents=True, exist_ok=True)
    key = Key(secrets.token_bytes(8), secrets.token_bytes(32))
    secret = {"key_id": key.key_id.hex(), "seed": key.private.private_bytes_raw().hex()}
    descriptor = os.open(folder / SECRET_FILE, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(descriptor, "w") as out:
        json.dump(secret, out)
    (folder / PUBLIC_FILE).write_text(key.public_text() + "\n")
    return key


def load_key(folder) -> Key:
    secret = json.loads((pathlib.Path(folder) / SECRET_FILE).read_text())
    return Key(bytes.fromhex(secret["key_id"]), bytes.fromhex(secret["seed"]))
