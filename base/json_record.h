// Records described once by a table of fields, in declaration order; the table gives the
// reader and the three writers.
//
// Reading (serde's rules): an object's keys are visited in the value's (sorted) order, unknown
// keys are skipped, a wrongly typed member fails the whole record at once, a member met twice
// (through an alias) is a duplicate, and after the last key the first missing required field in
// declaration order fails; other missing fields keep the value of the table's `missing` record.
// An array is read positionally in declaration order.
//
//   const JsonRecordTable<Dsp>& json_record_table(JsonTag<Dsp>) {
//     static const JsonRecordTable<Dsp> table("Dsp", missing_dsp(), {
//         json_field("noise_suppression", &Dsp::noise_suppression),
//         json_required("automatic_gain", &Dsp::automatic_gain), ...});
//     return table;
//   }
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_codec.h"

namespace nubrel {

template <class R>
struct JsonField {
  std::string_view name;
  std::string_view alias;
  bool required = false;
  bool written = true;
  std::function<Status(const Json&, R&)> read;
  std::function<void(JsonTextWriter&, const R&)> write;
  std::function<Json(const R&)> value;
  JsonShape (*shape)() = [] { return JsonShape{}; };

  // Another key read into the same field; never written.
  JsonField also_read_as(std::string_view other) && {
    alias = other;
    return std::move(*this);
  }
  // Read for old files, never written.
  JsonField read_only() && {
    written = false;
    return std::move(*this);
  }
};

template <class R, class T>
JsonField<R> json_field(std::string_view name, T R::* member) {
  JsonField<R> field;
  field.name = name;
  field.read = [member](const Json& json, R& record) -> Status {
    NUBREL_TRY(record.*member, JsonCodec<T>::read(json));
    return {};
  };
  field.write = [member](JsonTextWriter& writer, const R& record) {
    JsonCodec<T>::write(writer, record.*member);
  };
  field.value = [member](const R& record) { return JsonCodec<T>::value(record.*member); };
  field.shape = &json_shape<T>;
  return field;
}

template <class R, class T>
JsonField<R> json_required(std::string_view name, T R::* member) {
  auto field = json_field(name, member);
  field.required = true;
  return field;
}

template <class R>
class JsonRecordTable {
 public:
  JsonRecordTable(std::string_view name, R missing, std::initializer_list<JsonField<R>> fields)
      : name_(name),
        expected_("struct " + name_),
        expected_elements_(expected_ + " with " + std::to_string(fields.size()) + " elements"),
        missing_(std::move(missing)),
        fields_(fields) {}

  Result<R> read(const Json& json) const {
    if (json.is_object()) return read_object(json);
    if (json.is_array()) return read_array(json);
    return json_read::invalid_type(json, expected_);
  }

  void write(JsonTextWriter& writer, const R& record) const {
    writer.begin_object();
    for (const auto& field : fields_) {
      if (!field.written) continue;
      writer.key(field.name);
      field.write(writer, record);
    }
    writer.end_object();
  }

  // Whether `key` names one of the record's fields (or an alias of one).
  bool has_field(std::string_view key) const { return field_index(key) != fields_.size(); }

  // For readers with rules of their own (a command's arguments) and for describing the record.
  const std::string& name() const { return name_; }
  const std::vector<JsonField<R>>& fields() const { return fields_; }
  const R& missing() const { return missing_; }

  Json value(const R& record) const {
    Json object = Json::object();
    for (const auto& field : fields_) {
      if (field.written) object[std::string(field.name)] = field.value(record);
    }
    return object;
  }

 private:
  Result<R> read_object(const Json& json) const {
    R record = missing_;
    std::vector<bool> seen(fields_.size(), false);
    for (const auto& [key, member] : json.items()) {
      auto index = field_index(key);
      if (index == fields_.size()) continue;
      if (seen[index]) return json_read::duplicate_field(fields_[index].name);
      seen[index] = true;
      NUBREL_TRY_STATUS(fields_[index].read(member, record));
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].required && !seen[i]) return json_read::missing_field(fields_[i].name);
    }
    return record;
  }

  Result<R> read_array(const Json& json) const {
    R record = missing_;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (i < json.size()) {
        NUBREL_TRY_STATUS(fields_[i].read(json[i], record));
      } else if (fields_[i].required) {
        return json_read::invalid_length(i, expected_elements_);
      }
    }
    if (json.size() > fields_.size()) {
      return json_read::invalid_length(json.size(), "fewer elements in array");
    }
    return record;
  }

  std::size_t field_index(std::string_view key) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].name == key || (!fields_[i].alias.empty() && fields_[i].alias == key))
        return i;
    }
    return fields_.size();
  }

  std::string name_;
  std::string expected_;
  std::string expected_elements_;
  R missing_;
  std::vector<JsonField<R>> fields_;
};

template <class R>
concept JsonRecord = requires {
  { json_record_table(JsonTag<R>{}) } -> std::same_as<const JsonRecordTable<R>&>;
};

// Every field the reader takes, aliases aside.
template <JsonRecord R>
std::vector<JsonShapeField> json_record_shape_fields() {
  std::vector<JsonShapeField> shapes;
  for (const auto& field : json_record_table(JsonTag<R>{}).fields()) {
    shapes.push_back({field.name, field.required, field.shape()});
  }
  return shapes;
}

template <JsonRecord R>
struct JsonCodec<R> {
  static Result<R> read(const Json& json) { return json_record_table(JsonTag<R>{}).read(json); }
  static void write(JsonTextWriter& writer, const R& record) {
    json_record_table(JsonTag<R>{}).write(writer, record);
  }
  static Json value(const R& record) { return json_record_table(JsonTag<R>{}).value(record); }
  static JsonShape shape() {
    return {.kind = JsonShape::Kind::record,
            .name = json_record_table(JsonTag<R>{}).name(),
            .fields = &json_record_shape_fields<R>};
  }
};

}  // namespace nubrel
