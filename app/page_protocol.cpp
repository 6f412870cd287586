#include "app/page_protocol.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "base/json_codec.h"

namespace nubrel::app {

namespace {

std::string quoted(std::string_view text) { return to_json_text(std::string(text), Layout::compact); }

std::string property_name(std::string_view key) {
  const bool identifier = !key.empty() && !std::isdigit(static_cast<unsigned char>(key.front())) &&
                          std::all_of(key.begin(), key.end(), [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
                          });
  return identifier ? std::string(key) : quoted(key);
}

std::string union_of(std::span<const std::string_view> texts) {
  std::string out;
  for (auto text : texts) out += (out.empty() ? "" : " | ") + quoted(text);
  return out.empty() ? "never" : out;
}

// Renders shapes as TypeScript, naming each record it meets once for the declarations below.
class TypeWriter {
 public:
  std::string type(const JsonShape& shape) {
    using Kind = JsonShape::Kind;
    switch (shape.kind) {
      case Kind::any:
        return "unknown";
      case Kind::boolean:
        return "boolean";
      case Kind::number:
        return "number";
      case Kind::string:
        return "string";
      case Kind::one_of:
        return union_of(shape.texts);
      case Kind::list: {
        std::string element = type(shape.element());
        return element.find(' ') == std::string::npos ? element + "[]" : "(" + element + ")[]";
      }
      case Kind::map:
        return "Record<string, " + type(shape.element()) + ">";
      case Kind::nullable: {
        std::string element = type(shape.element());
        return element == "unknown" ? element : element + " | null";
      }
      case Kind::record:
        return record_name(shape);
    }
    return "unknown";
  }

  // `{ key: type; optional?: type }`, compact on one line or indented with a field per line.
  std::string members(const std::vector<JsonShapeField>& fields, Layout layout) {
    if (fields.empty()) return "Record<string, never>";
    const bool compact = layout == Layout::compact;
    std::string out = "{";
    for (size_t i = 0; i < fields.size(); ++i) {
      const auto& field = fields[i];
      out += compact ? (i == 0 ? " " : "; ") : "\n  ";
      out += property_name(field.key) + (field.required ? ": " : "?: ") + type(field.shape);
      if (!compact) out += ";";
    }
    return out + (compact ? " }" : "\n}");
  }

  // The records met so far, and those they name, in name order.
  Result<std::string> declarations() {
    std::map<std::string, std::string> written;
    while (written.size() < records_.size()) {
      for (const auto& [name, fields] : std::map(records_)) {
        if (!written.contains(name)) written[name] = members(fields(), Layout::indented);
      }
    }
    if (!clash_.empty()) return ErrorCode("two different records are named " + clash_);
    std::string out;
    for (const auto& [name, body] : written) {
      out += body == "Record<string, never>" ? "\nexport type " + name + " = " + body + ";\n"
                                              : "\nexport interface " + name + " " + body + "\n";
    }
    return out;
  }

 private:
  std::string record_name(const JsonShape& shape) {
    std::string name(shape.name);
    auto [known, added] = records_.try_emplace(name, shape.fields);
    if (!added && known->second != shape.fields) clash_ = name;
    return name;
  }

  std::map<std::string, std::vector<JsonShapeField> (*)()> records_;
  std::string clash_;
};

}  // namespace

Result<std::string> page_protocol_typescript(std::span<const CommandEntry> commands,
                                             std::span<const std::string_view> events,
                                             std::span<const std::string_view> windows) {
  std::vector<const CommandEntry*> by_name;
  for (const auto& entry : commands) by_name.push_back(&entry);
  std::sort(by_name.begin(), by_name.end(), [](auto* a, auto* b) { return a->name < b->name; });

  TypeWriter types;
  std::string out =
      "// Written by the build from the command table (app/command_table.cpp), its argument records\n"
      "// (app/command_records.h) and the page's names (base/page_names.h): change those, not this.\n\n";
  out += "export type WindowLabel = " + union_of(windows) + ";\n\n";
  out += "export type EventName =";
  for (auto event : events) out += "\n  | " + quoted(event);
  out += ";\n\n// What each command reads, by the keys the page sends.\nexport interface CommandArgs {";
  for (const auto* entry : by_name) {
    out += "\n  " + property_name(entry->name) + ": " + types.members(entry->args.record().fields(), Layout::compact) + ";";
  }
  out += "\n}\n\nexport type CommandName = keyof CommandArgs;\n";
  NUBREL_TRY(std::string records, types.declarations());
  return out + records;
}

}  // namespace nubrel::app
