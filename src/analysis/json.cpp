/*
 * Writes a result as one JSON object appended to a caller's string. The field table kFields
 * decides which keys appear and in what order, by level and by the kInJson bit; years, offer and
 * notes are added by hand. Each value leaves a trailing comma, so whatever follows must be another
 * key or must overwrite it.
 */
#include "analysis/json.h"

#include "analysis/fields.h"

namespace analysis {

namespace {

void append_string(std::string& out, std::string_view text) { append_json_string(out, text); }

void append_key(std::string& out, std::string_view key) {
  append_string(out, key);
  out.push_back(':');
}

void append_value(std::string& out, std::string_view key, const Value& value) {
  append_key(out, key);
  // The outer optional tells which kind of value the field holds; an empty inner one is written as
  // null.
  if (value.figure) {
    if (*value.figure) {
      append_string(out, **value.figure);
    } else {
      out += "null";
    }
  } else if (value.number) {
    out += *value.number ? std::to_string(**value.number) : "null";
  } else if (value.integer) {
    out += std::to_string(*value.integer);
  } else if (value.rates) {
    if (!*value.rates) {
      out += "null";
    } else {
      out.push_back('[');
      for (const std::string& rate : **value.rates) {
        // A '[' at the end means no rate is written yet, so the first gets no comma.
        if (out.back() != '[') out.push_back(',');
        append_string(out, rate);
      }
      out.push_back(']');
    }
  }
  out.push_back(',');
}

}  // namespace

void append_json(std::string& out, const Result& r) {
  out.push_back('{');
  for (const Field& field : kFields) {
    if (field.level == Level::summary && (field.outputs & kInJson) != 0)
      append_value(out, field.key, field.of_result(r));
  }
  append_key(out, "years");
  out.push_back('[');
  for (std::size_t k = 0; k < r.years.size(); ++k) {
    const Year& y = r.years[k];
    if (k != 0) out.push_back(',');
    out.push_back('{');
    for (const Field& field : kFields) {
      if (field.level == Level::year && (field.outputs & kInJson) != 0) append_value(out, field.key, field.of_year(y));
    }
    // Replaces the last field's comma, so {"a":1, becomes {"a":1}; with no year field written it
    // would overwrite the opening brace.
    out.back() = '}';
  }
  out += "],";
  if (r.offer) {
    append_key(out, "offer");
    append_offer_json(out, r);
    out.push_back(',');
  }
  append_key(out, "notes");
  out.push_back('[');
  for (std::size_t k = 0; k < r.notes.size(); ++k) {
    if (k != 0) out.push_back(',');
    append_string(out, r.notes[k]);
  }
  out += "]}";
}

// Requires r.offer to be set, which append_json checks before calling.
void append_offer_json(std::string& out, const Result& r) {
  out.push_back('{');
  for (const Field& field : kFields) {
    if (field.level == Level::offer && (field.outputs & kInJson) != 0) append_value(out, field.key, field.of_result(r));
  }
  append_key(out, "notes");
  out.push_back('[');
  for (std::size_t k = 0; k < r.offer->notes.size(); ++k) {
    if (k != 0) out.push_back(',');
    append_string(out, r.offer->notes[k]);
  }
  out += "]}";
}

}  // namespace analysis
