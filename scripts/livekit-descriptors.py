#!/usr/bin/env python3
"""Writes the protobuf descriptor set that the livekit wheel ships inside its generated *_pb2.py
modules, so that protoc can generate the C++ messages of exactly the library's schema.

Usage: livekit-descriptors.py PROTO_DIR OUTPUT

The modules are parsed, never imported: only the bytes literal handed to AddSerializedFile is read.
"""
import ast
import pathlib
import sys


def serialized_file(module: pathlib.Path) -> bytes:
    tree = ast.parse(module.read_text(encoding="utf-8"), filename=str(module))
    for node in ast.walk(tree):
        if (isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute)
                and node.func.attr == "AddSerializedFile" and node.args
                and isinstance(node.args[0], ast.Constant) and isinstance(node.args[0].value, bytes)):
            return node.args[0].value
    raise SystemExit(f"{module}: no serialized file descriptor")


def varint(value: int) -> bytes:
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


# FileDescriptorProto.options (field 8) holding FileOptions.optimize_for (field 9) = CODE_SIZE (2).
# Appended, it merges into whatever options the file has. The messages cross the library boundary
# a few hundred times a second, where reflection's few microseconds per message do not count, and
# their code compiles in half the time.
OPTIMIZE_FOR_CODE_SIZE = b"\x42\x02\x48\x02"


def main() -> None:
    proto_dir, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    modules = sorted(proto_dir.glob("*_pb2.py"))
    if not modules:
        raise SystemExit(f"{proto_dir}: no *_pb2.py modules")
    # FileDescriptorSet: field 1, repeated FileDescriptorProto, length-delimited (tag 0x0a).
    blobs = [serialized_file(module) + OPTIMIZE_FOR_CODE_SIZE for module in modules]
    data = b"".join(b"\x0a" + varint(len(blob)) + blob for blob in blobs)
    output.parent.mkdir(parents=True, exist_ok=True)
    temporary = output.with_suffix(".tmp")
    temporary.write_bytes(data)
    temporary.replace(output)


if __name__ == "__main__":
    main()
