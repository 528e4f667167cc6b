// The page's CSV of deals (deal_csv.h), and its C API for bridge.js.
#include "web/deal_csv.h"

#include <algorithm>
#include <optional>

#include "analysis/analysis.h"
#include "analysis/offer.h"
#include "analysis/json.h"
#include "calc/routines.h"
#include "catalogue/cells.h"
#include "engine/cells.h"
#include "engine/failure.h"
#include "engine/number_text.h"
#include "tools/csv.h"
#include "tools/header_match.h"
#include "tools/message.h"
#include "tools/rows.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#define EMSCRIPTEN_KEEPALIVE
#endif

namespace deal_csv {

namespace {

// Whether `text` reads as the number of `cell`, as the worksheet reads it.
bool reads(int cell, std::string_view text, std::string_view decimal) {
  return cell == calc::kPeriod ? engine::parse_integer(text).has_value()
                               : engine::parse_number(text, decimal).has_value();
}

// A text behind any number of "'" that a spreadsheet would run.
bool quoted_formula(std::string_view text, std::string_view decimal) {
  const std::size_t start = text.find_first_not_of('\'');
  return start != std::string_view::npos && batch::formula_like(text.substr(start), decimal);
}

// "line N, column C: " as worksheet-batch places a message; each line of
// the message shown as text (tools/message.h).
std::string placed(const csv::Error& error, bool line = true) {
  std::string out;
  if (line) out = "line " + std::to_string(error.line());
  if (error.column() > 0) out += (out.empty() ? "column " : ", column ") + std::to_string(error.column());
  if (!out.empty()) out += ": ";
  std::string message = error.message();
  // The page has no options: the limit is its own.
  constexpr std::string_view kOption = " (--max-field)";
  if (const std::size_t at = message.find(kOption); at != std::string::npos) message.erase(at, kOption.size());
  for (std::size_t at = 0;;) {
    const std::size_t end = message.find('\n', at);
    out += tools::shown(std::string_view(message).substr(at, end - at));
    if (end == std::string::npos) return out;
    out += '\n';
    at = end + 1;
  }
}

// worksheet-batch's advice for a near miss, in the page's words: the page
// has no --label; a column of the user's own is kept in the memo.
std::string page_words(std::string message) {
  constexpr std::string_view kLabel = "If it is a label column, say --label '";
  if (const std::size_t at = message.find(kLabel); at != std::string::npos) {
    message.replace(at, std::string::npos,
                    "If it is a column of your own, rename it in the file (a column that names no cell is kept "
                    "in the memo) and import the file again");
  }
  // The page reads ',' and ';' files, and names a delimiter in words.
  constexpr std::string_view kAnother = "if the file uses another delimiter, say so with --delimiter; ";
  if (const std::size_t at = message.find(kAnother); at != std::string::npos) {
    message.replace(at, kAnother.size(), "the page reads files whose delimiter is ',' or ';'; ");
  }
  constexpr std::string_view kWith = "with --delimiter ";
  if (const std::size_t at = message.find(kWith); at != std::string::npos) {
    const std::size_t end = message.find(", ", at);
    std::string option = message.substr(at + kWith.size(), end - at - kWith.size());
    if (option == "$'\\t'") option = "a tab";
    message.replace(at, end - at, "with " + option + " as the delimiter");
    message += "; save the file with ',' or ';' as its delimiter and import it again";
  }
  return message;
}

constexpr std::string_view kNotUtf8Hint = "; save the file as UTF-8 (in a spreadsheet: CSV UTF-8) and import it again";

// The fields of the first record read with `delimiter` that name a cell or
// an analysis input; -1 when the record cannot be read so.
long named_fields(std::string_view bytes, char delimiter) {
  csv::Reader reader(bytes, delimiter, kMaxField);
  std::vector<std::string> header;
  try {
    if (!reader.read(header)) return -1;
  } catch (const csv::Error&) {
    return -1;
  }
  long named = 0;
  for (const std::string& field : header) {
    named += batch::cell_named(field) != 0 || batch::analysis_input_named(batch::folded(field)) >= 0;
  }
  return named;
}

}  // namespace

const std::vector<int>& typed_cells() {
  static const std::vector<int> cells = [] {
    std::vector<int> typed;
    for (const int cell : catalogue::tab_order_cells()) {
      if (!engine::cell_read_only(cell)) typed.push_back(cell);
    }
    return typed;
  }();
  return cells;
}

std::string_view part_name(std::size_t k) {
  static_assert(std::tuple_size_v<decltype(Deal::hold)> == analysis::kInputNames.size() + analysis::kTargets.size());
  return k < analysis::kInputNames.size() ? analysis::kInputNames[k]
                                          : analysis::kTargets[k - analysis::kInputNames.size()].key;
}

namespace {
// The hold's reader of text k: the loan period's for the hold (a whole
// number), -1 (a number) for the others.
int part_reader(std::size_t k) { return part_name(k) == "hold_years" ? calc::kPeriod : -1; }
}  // namespace

std::vector<std::string> keys() {
  std::vector<std::string> out{std::string(kNameColumn)};
  for (const int cell : typed_cells()) out.push_back(engine::cell_name(cell));
  for (std::size_t k = 0; k < std::tuple_size_v<decltype(Deal::hold)>; ++k) out.emplace_back(part_name(k));
  out.emplace_back(kMemoColumn);
  out.emplace_back(kIdColumn);
  out.emplace_back(kChangedColumn);
  return out;
}

std::string write(const std::vector<Deal>& deals, std::string_view decimal) {
  const std::string separator = decimal == "," ? "," : ".";
  const char delimiter = separator == "," ? ';' : ',';
  std::string out;
  csv::Writer writer(out, delimiter, true);
  writer.field(kNameColumn);
  for (const int cell : typed_cells()) writer.field(catalogue::cell(cell).accessible_name);
  for (std::size_t k = 0; k < std::tuple_size_v<decltype(Deal::hold)>; ++k) writer.field(part_name(k));
  writer.field(kMemoColumn);
  writer.field(kIdColumn);
  writer.field(kChangedColumn);
  writer.end();

  const auto label = [&](const std::string& text) {
    writer.field(quoted_formula(text, separator) ? "'" + text : text);
  };
  // A number typed with the deal's separator, written with the file's.
  const auto number = [&](const Deal& deal, int cell, const std::string& text) {
    std::string written = text;
    if (deal.decimal != separator && reads(cell, text, deal.decimal)) {
      if (const std::size_t at = written.find(deal.decimal); at != std::string::npos) {
        written.replace(at, deal.decimal.size(), separator);
      }
    }
    if (!reads(cell, written, separator) && quoted_formula(written, separator)) written.insert(0, 1, '\'');
    writer.field(written);
  };
  for (const Deal& deal : deals) {
    label(deal.name);
    for (const int cell : typed_cells()) {
      const auto typed =
          std::find_if(deal.cells.begin(), deal.cells.end(), [cell](const auto& entry) { return entry.first == cell; });
      number(deal, cell, typed == deal.cells.end() ? std::string() : typed->second);
    }
    for (std::size_t k = 0; k < deal.hold.size(); ++k) {
      // The hold reads as an integer, the others as numbers.
      number(deal, part_name(k) == "hold_years" ? calc::kPeriod : 0, deal.hold[k]);
    }
    label(deal.memo);
    label(deal.id);
    label(deal.changed);
    writer.end();
  }
  return out;
}

Import read(std::string_view bytes) {
  Import result;
  if (bytes.size() > kMaxBytes) {
    result.error = "the file is larger than " + std::to_string(kMaxBytes >> 20) +
                   " MiB, the most that is read as a table of deals";
    return result;
  }
  result.delimiter = named_fields(bytes, ';') > named_fields(bytes, ',') ? ';' : ',';

  csv::Reader reader(bytes, result.delimiter, kMaxField);
  std::vector<std::string> header;
  batch::Columns columns;
  try {
    if (!reader.read(header)) throw csv::Error(1, 0, "no header: the input holds no row");
    const long line = reader.record_line();
    for (std::size_t column = 0; column < header.size(); ++column) {
      const long number = static_cast<long>(column + 1);
      if (header[column].find('\0') != std::string::npos) {
        throw csv::Error(line, number, "the header holds NUL bytes; is the file a CSV table, saved as UTF-8?");
      }
      if (const std::optional<std::string> problem = batch::not_text(header[column], "")) {
        throw csv::Error(line, number,
                         "the header holds " + *problem + "; is the file a CSV table" + std::string(kNotUtf8Hint));
      }
    }
    columns = batch::resolve_header(header, line, {}, false, result.delimiter, true);
  } catch (const csv::Error& error) {
    result.error = page_words(placed(error));
    return result;
  }

  std::size_t name_column = header.size();
  std::size_t memo_column = header.size();
  std::size_t id_column = header.size();
  std::size_t changed_column = header.size();
  for (const std::size_t column : columns.labels) {
    const std::string folded = batch::folded(header[column]);
    if (folded == kNameColumn) name_column = column;
    if (folded == kMemoColumn) memo_column = column;
    if (folded == kIdColumn) id_column = column;
    if (folded == kChangedColumn) changed_column = column;
  }
  const auto own = [&](std::size_t column) {
    return column == name_column || column == memo_column || column == id_column || column == changed_column;
  };
  for (const std::size_t column : columns.labels) {
    if (name_column == header.size() && !own(column)) name_column = column;
  }
  // Each column's reader: 0 for a label, a cell's number, or the loan
  // period's for an analysis input read as a whole number (hold_years) and
  // -1 for the other inputs, read as numbers.
  std::vector<int> reader_of(header.size(), 0);
  for (std::size_t column = 0; column < header.size(); ++column) reader_of[column] = columns.cell_of_column[column];
  for (std::size_t k = 0; k < columns.analysis_inputs.size(); ++k) {
    if (const std::size_t column = columns.analysis_inputs[k]) reader_of[column - 1] = part_reader(k);
  }
  for (const std::size_t column : columns.targets) {
    if (column) reader_of[column - 1] = -1;
  }

  // The rows first: the decimal separator follows from all of them.
  // In line order, each with its fields, or why it is rejected.
  struct Row {
    long line;
    std::vector<std::string> fields;
    std::string why;
  };
  std::vector<Row> rows;
  std::vector<std::string> row;
  std::size_t records = 0;
  for (;;) {
    std::optional<csv::Error> bad;
    try {
      if (!reader.read(row)) break;
      bad = batch::bad_row(row, header.size(), reader.record_line(), "", kNotUtf8Hint);
    } catch (const csv::Error& error) {
      bad = error;
      reader.skip_line();
    }
    if (++records > kMaxRows) {
      result = Import{};
      result.error =
          "the file has more than " + std::to_string(kMaxRows) + " rows; import at most that many deals at a time";
      return result;
    }
    if (bad) {
      rows.push_back({bad->line(), {}, placed(*bad, false)});
      continue;
    }
    if (std::all_of(row.begin(), row.end(), [](const std::string& field) { return field.empty(); })) continue;
    rows.push_back({reader.record_line(), row, {}});
  }

  // Numbers that read only with one separator or only with the other.
  const std::string usual = result.delimiter == ';' ? "," : ".";
  const std::string other = usual == "," ? "." : ",";
  std::size_t only_usual = 0, only_other = 0;
  for (const Row& read : rows) {
    const std::vector<std::string>& fields = read.fields;
    for (std::size_t column = 0; column < fields.size(); ++column) {
      const int cell = reader_of[column];
      if (cell == 0 || fields[column].empty()) continue;
      const bool with_usual = reads(cell, fields[column], usual);
      const bool with_other = reads(cell, fields[column], other);
      only_usual += with_usual && !with_other;
      only_other += with_other && !with_usual;
    }
  }
  // A file with the page's own "id" column was written by the page, whose
  // delimiter names its separator: no guess.
  result.decimal = id_column == header.size() && only_usual == 0 && only_other > 0 ? other : usual;

  // One "'" off a formula-like text that does not read, as writing put it.
  const auto unquoted = [&](const std::string& text, int cell) {
    return text.starts_with('\'') && (cell == 0 || !reads(cell, text, result.decimal)) &&
                   quoted_formula(std::string_view(text).substr(1), result.decimal)
               ? text.substr(1)
               : text;
  };
  const auto label = [&](const std::string& text) { return unquoted(text, 0); };
  for (Row& read : rows) {
    const std::vector<std::string>& fields = read.fields;
    if (!read.why.empty()) {
      result.rejected.push_back({read.line, read.why});
      continue;
    }
    Deal deal;
    deal.line = read.line;
    deal.decimal = result.decimal;
    for (const std::size_t column : columns.entry_order) {
      const int cell = columns.cell_of_column[column];
      const std::string text = unquoted(fields[column], cell);
      if (text.empty()) continue;
      if (!reads(cell, text, result.decimal)) {
        std::string message;
        try {
          if (cell == calc::kPeriod) {
            engine::read_integer(text);
          } else {
            engine::read_number(text, result.decimal);
          }
        } catch (const engine::Failure& failure) {
          message = engine::report_text(failure.message());
        }
        deal.notes.push_back("column " + std::to_string(column + 1) + ", " + engine::cell_name(cell) + " (" +
                             catalogue::cell(cell).accessible_name + "): " + tools::shown(message));
      }
      deal.cells.emplace_back(cell, text);
    }
    analysis::Inputs inputs;
    bool any_input = false;
    for (std::size_t k = 0; k < analysis::kInputNames.size(); ++k) {
      if (const std::size_t column = columns.analysis_inputs[k]) {
        deal.hold[k] = unquoted(fields[column - 1], part_reader(k));
        analysis::input(inputs, k) = deal.hold[k];
        any_input = any_input || !deal.hold[k].empty();
      }
    }
    for (std::size_t k = 0; k < analysis::kTargets.size(); ++k) {
      if (const std::size_t column = columns.targets[k]) {
        deal.hold[analysis::kInputNames.size() + k] = unquoted(fields[column - 1], -1);
      }
    }
    if (any_input) {
      const analysis::Result checked =
          analysis::analyse([](int) -> std::string_view { return {}; }, inputs, result.decimal);
      for (std::size_t k = 0; k < analysis::kInputNames.size(); ++k) {
        if (!checked.input_messages[k].empty()) {
          deal.notes.push_back("column " + std::to_string(columns.analysis_inputs[k]) + ", " +
                               std::string(analysis::kInputNames[k]) + ": " + tools::shown(checked.input_messages[k]));
        }
      }
    }
    if (name_column < fields.size()) deal.name = label(fields[name_column]);
    if (memo_column < fields.size()) deal.memo = label(fields[memo_column]);
    if (id_column < fields.size()) deal.id = fields[id_column];
    if (changed_column < fields.size()) deal.changed = fields[changed_column];
    for (const std::size_t column : columns.labels) {
      if (own(column) || fields[column].empty()) continue;
      if (!deal.memo.empty()) deal.memo += '\n';
      deal.memo += header[column] + ": " + fields[column];
    }
    result.deals.push_back(std::move(deal));
  }
  return result;
}

std::string json(const Import& import) {
  std::string out = "{\"error\":";
  if (import.error.empty()) {
    out += "null";
  } else {
    analysis::append_json_string(out, import.error);
  }
  out += ",\"decimal\":";
  analysis::append_json_string(out, import.decimal);
  out += ",\"delimiter\":";
  analysis::append_json_string(out, std::string(1, import.delimiter));
  out += ",\"deals\":[";
  for (const Deal& deal : import.deals) {
    if (out.back() != '[') out.push_back(',');
    out += "{\"line\":" + std::to_string(deal.line) + ",\"name\":";
    analysis::append_json_string(out, deal.name);
    out += ",\"cells\":{";
    for (const auto& [cell, text] : deal.cells) {
      if (out.back() != '{') out.push_back(',');
      analysis::append_json_string(out, engine::cell_name(cell));
      out.push_back(':');
      analysis::append_json_string(out, text);
    }
    out += "},\"memo\":";
    analysis::append_json_string(out, deal.memo);
    out += ",\"hold\":{";
    for (std::size_t k = 0; k < deal.hold.size(); ++k) {
      if (k != 0) out.push_back(',');
      analysis::append_json_string(out, part_name(k));
      out.push_back(':');
      analysis::append_json_string(out, deal.hold[k]);
    }
    out += "},\"id\":";
    analysis::append_json_string(out, deal.id);
    out += ",\"changed\":";
    analysis::append_json_string(out, deal.changed);
    out += ",\"notes\":[";
    for (const std::string& note : deal.notes) {
      if (out.back() != '[') out.push_back(',');
      analysis::append_json_string(out, note);
    }
    out += "]}";
  }
  out += "],\"rejected\":[";
  for (const Rejected& rejected : import.rejected) {
    if (out.back() != '[') out.push_back(',');
    out += "{\"line\":" + std::to_string(rejected.line) + ",\"why\":";
    analysis::append_json_string(out, rejected.why);
    out.push_back('}');
  }
  out += "]}";
  return out;
}

}  // namespace deal_csv

namespace {

// The export being written: its deals, field by field, in keys() order.
struct Export {
  std::string decimal;
  std::vector<deal_csv::Deal> deals;
  std::size_t field = 0;  // of the last deal
  std::string out;
};

Export& exporting() {
  static Export the_export;
  return the_export;
}

}  // namespace

extern "C" {

// Starts an export with the decimal separator "." or ","; returns the keys
// of each deal's fields (deal_csv::keys()), one a line.
EMSCRIPTEN_KEEPALIVE const char* bw_csv_export_begin(const char* decimal) {
  Export& e = exporting();
  e = Export{};
  e.decimal = decimal;
  for (const std::string& key : deal_csv::keys()) e.out += key + "\n";
  e.out.pop_back();
  return e.out.c_str();
}

// Starts the next deal, whose numbers were typed with `decimal`.
EMSCRIPTEN_KEEPALIVE void bw_csv_export_deal(const char* decimal) {
  Export& e = exporting();
  e.deals.emplace_back().decimal = decimal;
  e.field = 0;
}

// The deal's next field, in the order of the keys; those past the last are
// ignored.
EMSCRIPTEN_KEEPALIVE void bw_csv_export_field(const char* text) {
  Export& e = exporting();
  if (e.deals.empty()) return;
  deal_csv::Deal& deal = e.deals.back();
  const std::size_t cells = deal_csv::typed_cells().size();
  const std::size_t k = e.field++;
  if (k == 0) {
    deal.name = text;
  } else if (k <= cells) {
    if (*text != '\0') deal.cells.emplace_back(deal_csv::typed_cells()[k - 1], text);
  } else if (k <= cells + deal.hold.size()) {
    deal.hold[k - cells - 1] = text;
  } else if (k == cells + deal.hold.size() + 1) {
    deal.memo = text;
  } else if (k == cells + deal.hold.size() + 2) {
    deal.id = text;
  } else if (k == cells + deal.hold.size() + 3) {
    deal.changed = text;
  }
}

// The file of the deals given, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* bw_csv_export_text() {
  Export& e = exporting();
  e.out = deal_csv::write(e.deals, e.decimal);
  e.deals.clear();
  return e.out.c_str();
}

// Reads `size` bytes of a CSV file as deals; the JSON of deal_csv::json(),
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* bw_csv_import(const char* bytes, int size) {
  Export& e = exporting();
  e.out = deal_csv::json(deal_csv::read(std::string_view(bytes, size > 0 ? static_cast<std::size_t>(size) : 0)));
  return e.out.c_str();
}

}  // extern "C"
