"""Writes a file's bytes as a C++ array: embed_bytes.py INPUT OUTPUT SYMBOL."""
import sys

source, output, symbol = sys.argv[1:4]
data = open(source, "rb").read()
lines = [",".join(str(b) for b in data[i:i + 32]) for i in range(0, len(data), 32)]
with open(output, "w") as out:
    out.write("#include <cstddef>\n#include <cstdint>\n\nnamespace nubrel::ui {\n")
    out.write(f"extern const std::uint8_t {symbol}[] = {{\n" + ",\n".join(lines) + "};\n")
    out.write(f"extern const std::size_t {symbol}Size = sizeof({symbol});\n}}  // namespace nubrel::ui\n")
