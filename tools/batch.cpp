#include "tools/batch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "catalogue/cells.h"
#include "engine/cells.h"
#include "engine/failure.h"
#include "tools/csv.h"
#include "tools/fd_stream.h"
#include "tools/json.h"

namespace batch {

namespace {

// A name as headers are compared: ASCII letters in lower case, every run of
// blanks (space, tab, no-break space U+00A0) one space, none at either end.
std::string folded(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    const bool no_break = c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0';
    if (c == ' ' || c == '\t' || no_break) {
      blank = true;
      if (no_break) ++i;
      continue;
    }
    if (blank && !out.empty()) out.push_back(' ');
    blank = false;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
  }
  return out;
}

// The edit distance of a and b (insertions, deletions, substitutions of
// bytes) where it is at most `limit`; limit + 1 where it is more.
std::size_t distance_within(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t over = limit + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return over;
  // Row i of the table holds the distances of a's first i bytes to each
  // prefix of b. A distance within the limit lies in the band of cells at
  // most `limit` from the diagonal; cells beyond the band count as over.
  // Row 0's values beyond the band are over already, and are never written.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = std::min(j, over);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    const std::size_t from = i > limit ? i - limit : 1;
    const std::size_t to = std::min(b.size(), i + limit);
    std::size_t diagonal = row[from - 1];
    row[from - 1] = from == 1 ? std::min(i, over) : over;
    std::size_t least = row[from - 1];
    for (std::size_t j = from; j <= to; ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1), over});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (least == over) return over;  // every later row only grows from here
  }
  return row[b.size()];
}

struct NamedCell {
  std::string name;  // folded
  int cell;
  bool screen_reader;  // the screen-reader name, not EditN
};

// Every name a header may give a cell, folded: EditN and the screen-reader
// name of each of the 71 cells.
const std::vector<NamedCell>& cell_names() {
  static const std::vector<NamedCell> names = [] {
    std::vector<NamedCell> all;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      all.push_back({folded(engine::cell_name(cell)), cell, false});
      all.push_back({folded(catalogue::cell(cell).accessible_name), cell, true});
    }
    return all;
  }();
  return names;
}

// "Edit4 (total sq m, row 1)".
std::string described(int cell) {
  return engine::cell_name(cell) + " (" + catalogue::cell(cell).accessible_name + ")";
}

}  // namespace

int cell_named(std::string_view header) {
  const std::string name = folded(header);
  for (const NamedCell& named : cell_names()) {
    if (named.name == name) return named.cell;
  }
  return 0;
}

std::vector<std::string> near_names(std::string_view header) {
  const std::string name = folded(header);
  // EditN spelt another way: "Edit 3", "edit_03", "EDIT-3".
  std::string squeezed;
  for (const char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) squeezed.push_back(c);
  }
  if (squeezed.starts_with("edit") && squeezed.size() > 4 &&
      squeezed.find_first_not_of("0123456789", 4) == std::string::npos) {
    const std::size_t digits = squeezed.find_first_not_of('0', 4);
    if (digits != std::string::npos && squeezed.size() - digits <= 2) {
      const int cell = std::stoi(squeezed.substr(digits));
      if (engine::is_cell(cell)) return {engine::cell_name(cell)};
    }
  }
  // A name a letter or two off: one for a name of up to 7 bytes, two for a
  // longer one. The closest names are given.
  std::vector<std::string> near;
  std::size_t best = 3;
  for (const NamedCell& named : cell_names()) {
    const std::size_t allowed = named.name.size() <= 7 ? 1 : 2;
    const std::size_t d = distance_within(name, named.name, std::min(allowed, best));
    if (d > allowed || d > best) continue;
    if (d < best) near.clear();
    best = d;
    near.push_back(named.screen_reader
                       ? "'" + catalogue::cell(named.cell).accessible_name + "' (" + engine::cell_name(named.cell) + ")"
                       : engine::cell_name(named.cell));
  }
  return near;
}

const std::vector<int>& tab_order_cells() { return catalogue::tab_order_cells(); }

namespace {

// "'A', 'B' or 'C'".
std::string either(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

constexpr std::string_view kReports = "reports";

}  // namespace

std::vector<int> cells_listed(const std::string& list) {
  std::istringstream in(list);
  csv::Reader reader(in, ',');
  std::vector<std::string> names;
  try {
    if (!reader.read(names) || reader.read(names)) throw UsageError("--columns needs one line of cell names");
  } catch (const csv::Error& error) {
    throw UsageError(std::string("--columns: ") + error.what());
  }
  std::vector<int> cells;
  for (const std::string& name : names) {
    const int cell = cell_named(name);
    if (cell == 0) {
      const std::vector<std::string> near = near_names(name);
      throw UsageError("--columns: '" + name + "' names no cell" +
                       (near.empty() ? std::string() : "; did you mean " + either(near) + "?"));
    }
    if (std::find(cells.begin(), cells.end(), cell) != cells.end()) {
      throw UsageError("--columns: " + described(cell) + " is named twice");
    }
    cells.push_back(cell);
  }
  return cells;
}

bool formula_like(std::string_view text, std::string_view decimal) {
  if (text.empty()) return false;
  const char c = text.front();
  return (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r') &&
         !json::written_number(text, decimal);
}

Columns resolve_header(const std::vector<std::string>& header, long line, const std::vector<std::string>& labels) {
  Columns columns;
  std::vector<std::string> declared;
  for (const std::string& label : labels) declared.push_back(folded(label));
  std::vector<bool> declared_found(declared.size());
  std::array<std::size_t, engine::kLastCell + 1> column_of_cell{};  // 1-based; 0: not named
  for (std::size_t column = 0; column < header.size(); ++column) {
    const long number = static_cast<long>(column + 1);
    const std::string name = folded(header[column]);
    bool label = false;
    for (std::size_t i = 0; i < declared.size(); ++i) {
      if (declared[i] == name) label = declared_found[i] = true;
    }
    const int cell = label ? 0 : cell_named(header[column]);
    columns.cell_of_column.push_back(cell);
    if (cell == 0) {
      if (name == kReports) {
        throw csv::Error(line, number,
                         "a label column named '" + header[column] +
                             "' would clash with the output's own column \"reports\" (each row's failures); "
                             "rename it");
      }
      if (!label) {
        if (const std::vector<std::string> near = near_names(header[column]); !near.empty()) {
          throw csv::Error(line, number,
                           "'" + header[column] + "' names no cell, but comes close to a cell's name\n" +
                               "did you mean " + either(near) + "? If it is a label column, say --label '" +
                               header[column] + "'");
        }
      }
      columns.labels.push_back(column);
      continue;
    }
    if (engine::cell_read_only(cell)) {
      throw csv::Error(line, number, described(cell) + " is computed, not typed: it cannot be a column of the input");
    }
    if (column_of_cell[static_cast<std::size_t>(cell)] != 0) {
      throw csv::Error(line, number,
                       described(cell) + " is named twice, in column " +
                           std::to_string(column_of_cell[static_cast<std::size_t>(cell)]) + " and here");
    }
    column_of_cell[static_cast<std::size_t>(cell)] = column + 1;
  }
  for (std::size_t i = 0; i < declared.size(); ++i) {
    if (!declared_found[i]) throw csv::Error(line, 0, "--label '" + labels[i] + "' names no column of the header");
  }
  for (const int cell : tab_order_cells()) {
    if (const std::size_t column = column_of_cell[static_cast<std::size_t>(cell)]) {
      columns.entry_order.push_back(column - 1);
    }
  }
  return columns;
}

class Evaluator::Collector : public engine::Reporter {
 public:
  void report(const std::string& text) override {
    if (!reports.empty()) reports.push_back('\n');
    reports += text;
  }
  std::string reports;
};

Evaluator::Evaluator(const std::string& decimal)
    : collector_(std::make_unique<Collector>()), application_(*collector_) {
  application_.set_decimal_separator(decimal);
}

Evaluator::~Evaluator() = default;

const std::string& Evaluator::reports() const { return collector_->reports; }

void Evaluator::evaluate(const std::vector<std::string>& fields, const Columns& columns) {
  // Start-up's state copied back: what the reset command would reach
  // through two passes of ClearAllCells, without the passes.
  application_.restore_start_state();
  collector_->reports.clear();
  for (const std::size_t column : columns.entry_order) {
    const std::string& value = fields[column];
    if (!value.empty()) application_.sheet().user_edit(columns.cell_of_column[column], value);
  }
}

namespace {

// What is written of each row: the layout of the output and its format.
class Layout {
 public:
  Layout(const std::vector<std::string>& header, const Columns& columns, const Options& options)
      : columns_(columns), options_(options), cells_(options.cells.empty() ? tab_order_cells() : options.cells) {
    for (const std::size_t column : columns.labels) names_.push_back(header[column]);
    for (const int cell : cells_) {
      names_.push_back(options.cell_names ? engine::cell_name(cell) : catalogue::cell(cell).accessible_name);
    }
    names_.emplace_back(kReports);
    for (const std::string& name : names_) {
      std::string key;
      if (json::is_utf8(name)) json::append_string(key, name);
      keys_.push_back(std::move(key));  // empty: not UTF-8
    }
  }

  // The CSV header record; empty for JSON Lines, which has none.
  std::string header() const {
    std::string out;
    if (options_.format != Format::csv) return out;
    csv::Writer writer(out, options_.delimiter, true);
    for (const std::string& name : names_) csv_field(writer, name);
    writer.end();
    return out;
  }

  // Appends one property's record to `out`; the texts of `fields` and the
  // worksheet's. Returns the message of a text that cannot be written, with
  // `out` as it was.
  std::optional<std::string> row(std::string& out, const std::vector<std::string>& fields,
                                 const Evaluator& evaluator) const {
    if (options_.format == Format::csv) {
      csv::Writer writer(out, options_.delimiter, false);
      for (const std::size_t column : columns_.labels) csv_field(writer, fields[column]);
      for (const int cell : cells_) csv_field(writer, evaluator.sheet().text(cell));
      csv_field(writer, evaluator.reports());
      writer.end();
      return std::nullopt;
    }
    const std::size_t start = out.size();
    std::size_t key = 0;
    const auto next_key = [&]() -> bool {
      if (keys_[key].empty()) return false;
      out.push_back(key == 0 ? '{' : ',');
      out += keys_[key++];
      out.push_back(':');
      return true;
    };
    const auto fail = [&](std::size_t column) {
      out.resize(start);
      return "the text of \"" + names_[column] + "\" is not UTF-8, which JSON needs";
    };
    for (const std::size_t column : columns_.labels) {
      if (!next_key()) return fail(key);
      if (!json::is_utf8(fields[column])) return fail(key - 1);
      json::append_string(out, fields[column]);
    }
    for (const int cell : cells_) {
      if (!next_key()) return fail(key);
      const std::string& text = evaluator.sheet().text(cell);
      if (json::written_number(text, options_.decimal)) {
        json::append_number(out, text, options_.decimal);
      } else {
        if (!json::is_utf8(text)) return fail(key - 1);
        json::append_string(out, text);
      }
    }
    if (!next_key()) return fail(key);
    const std::string& reports = evaluator.reports();
    if (!json::is_utf8(reports)) return fail(key - 1);
    out.push_back('[');
    for (std::size_t at = 0; !reports.empty();) {
      const std::size_t end = std::min(reports.find('\n', at), reports.size());
      if (at > 0) out.push_back(',');
      json::append_string(out, std::string_view(reports).substr(at, end - at));
      if (end == reports.size()) break;
      at = end + 1;
    }
    out += "]}\n";
    return std::nullopt;
  }

 private:
  void csv_field(csv::Writer& writer, const std::string& text) const {
    if (options_.spreadsheet_safe && formula_like(text, options_.decimal)) {
      writer.field("'" + text);
    } else {
      writer.field(text);
    }
  }

  const Columns& columns_;
  const Options& options_;
  const std::vector<int> cells_;
  std::vector<std::string> names_;  // the output's columns
  std::vector<std::string> keys_;   // the same as JSON strings
};

// Rows read together and evaluated by one worksheet.
struct Chunk {
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;  // where each row starts
  std::size_t count = 0;    // rows in use (the vectors are reused)
  std::string out;          // their records
  std::optional<csv::Error> error;  // stops the run after `out`
  bool done = false;
};

constexpr std::size_t kChunkRows = 64;

void evaluate_chunk(Chunk& chunk, Evaluator& evaluator, const Layout& layout, const Columns& columns) {
  chunk.out.clear();
  for (std::size_t i = 0; i < chunk.count; ++i) {
    evaluator.evaluate(chunk.rows[i], columns);
    if (std::optional<std::string> error = layout.row(chunk.out, chunk.rows[i], evaluator)) {
      chunk.error.emplace(chunk.lines[i], 0, *error);
      return;
    }
  }
}

// The cause of the output's first failed write, when it is known (0: not).
int write_error(std::ostream& out) {
  const auto* output = dynamic_cast<const fdio::Output*>(out.rdbuf());
  return output != nullptr ? output->error() : 0;
}

// Thrown when the output has failed; `closed` when its reader has gone.
struct WriteFailure {
  long line;
};

}  // namespace

int run(std::istream& in, std::ostream& out, std::ostream& err, const Options& options) {
  csv::Reader reader(in, options.delimiter);
  std::streambuf& sink = *out.rdbuf();
  std::vector<std::string> fields;
  long written = 0;
  // Workers: each with a worksheet of its own, taking chunks in turn.
  std::mutex mutex;
  std::condition_variable work_ready, work_done;
  std::deque<Chunk*> todo;
  bool stopping = false;
  std::vector<std::thread> workers;
  const auto stop_workers = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    work_ready.notify_all();
    for (std::thread& worker : workers) worker.join();
    workers.clear();
  };
  const auto write = [&](const std::string& text, long line) {
    if (sink.sputn(text.data(), static_cast<std::streamsize>(text.size())) != static_cast<std::streamsize>(text.size())) {
      throw WriteFailure{line};
    }
  };
  try {
    {
      if (!reader.read(fields)) throw csv::Error(1, 0, "no header: the input holds no row");
      const long header_line = reader.record_line();
      const Columns columns = resolve_header(fields, header_line, options.labels);
      const std::size_t width = fields.size();

      if (!columns.labels.empty() && !options.quiet) {
        err << "label columns (they name no cell, copied unchanged):";
        for (const std::size_t column : columns.labels) {
          err << (column == columns.labels.front() ? " " : ", ") << column + 1 << " '" << fields[column] << "'";
        }
        err << '\n';
      }
      const Layout layout(fields, columns, options);
      write(layout.header(), header_line);

      const unsigned jobs = std::max(1u, options.jobs);
      std::deque<std::unique_ptr<Chunk>> flight;
      std::vector<std::unique_ptr<Chunk>> spare;
      std::unique_ptr<Evaluator> own;  // the one worksheet without worker threads
      // The workers stop before the chunks and the layout they use go.
      struct Joiner {
        decltype(stop_workers)& stop;
        ~Joiner() { stop(); }
      } joiner{stop_workers};
      if (jobs > 1) {
        // Where no thread can be made (a build without threads), the rows
        // are evaluated on this one, on one worksheet, as with --jobs 1;
        // where only some can, those carry on.
        try {
          for (unsigned i = 0; i < jobs; ++i) {
            workers.emplace_back([&] {
              Evaluator evaluator(options.decimal);
              std::unique_lock<std::mutex> lock(mutex);
              for (;;) {
                work_ready.wait(lock, [&] { return stopping || !todo.empty(); });
                if (stopping) return;
                Chunk* chunk = todo.front();
                todo.pop_front();
                lock.unlock();
                evaluate_chunk(*chunk, evaluator, layout, columns);
                lock.lock();
                chunk->done = true;
                work_done.notify_all();
              }
            });
          }
        } catch (const std::system_error&) {
        }
      }
      const bool threaded = !workers.empty();
      if (!threaded) own = std::make_unique<Evaluator>(options.decimal);
      // Chunks in flight, in input order; at most `window` of them.
      const std::size_t window = threaded ? 4 * workers.size() : 1;

      // Writes the finished chunks at the front; with `all`, waits for every
      // chunk in flight. False once a chunk's error has been met.
      const auto drain = [&](bool all) {
        while (!flight.empty()) {
          Chunk& chunk = *flight.front();
          if (threaded) {
            std::unique_lock<std::mutex> lock(mutex);
            if (!chunk.done && !all && flight.size() < window) return;
            work_done.wait(lock, [&] { return chunk.done; });
          }
          const long last_line = chunk.count > 0 ? chunk.lines[chunk.count - 1] : 0;
          write(chunk.out, last_line);
          if (chunk.error) {
            sink.pubsync();
            throw *chunk.error;
          }
          written += static_cast<long>(chunk.count);
          if (options.progress) options.progress(written);
          spare.push_back(std::move(flight.front()));
          flight.pop_front();
        }
      };

      std::optional<csv::Error> input_error;
      while (!input_error) {
        std::unique_ptr<Chunk> chunk;
        if (!spare.empty()) {
          chunk = std::move(spare.back());
          spare.pop_back();
        } else {
          chunk = std::make_unique<Chunk>();
        }
        chunk->count = 0;
        chunk->done = false;
        chunk->error.reset();
        bool more = true;
        try {
          // A chunk ends early when no further input is waiting, so that a
          // table fed line by line through a pipe is answered line by line.
          while (chunk->count < (threaded ? kChunkRows : 1)) {
            if (chunk->rows.size() <= chunk->count) chunk->rows.emplace_back();
            std::vector<std::string>& row = chunk->rows[chunk->count];
            if (!reader.read(row)) {
              more = false;
              break;
            }
            if (row.size() != width) {
              throw csv::Error(reader.record_line(), 0,
                               std::to_string(row.size()) + (row.size() == 1 ? " field" : " fields") +
                                   ", but the header has " + std::to_string(width));
            }
            if (chunk->lines.size() <= chunk->count) chunk->lines.emplace_back();
            chunk->lines[chunk->count++] = reader.record_line();
            if (in.rdbuf()->in_avail() <= 0) break;
          }
        } catch (const csv::Error& error) {
          input_error = error;
          more = false;
        }
        const bool waiting = more && in.rdbuf()->in_avail() <= 0;
        if (chunk->count > 0) {
          if (!threaded) {
            evaluate_chunk(*chunk, *own, layout, columns);
            chunk->done = true;
          } else {
            std::lock_guard<std::mutex> lock(mutex);
            todo.push_back(chunk.get());
          }
          flight.push_back(std::move(chunk));
          if (threaded) work_ready.notify_one();
        }
        drain(!more || waiting);
        if (waiting && sink.pubsync() != 0) throw WriteFailure{reader.record_line()};
        if (!more) break;
      }
      drain(true);
      if (input_error) throw *input_error;
      if (sink.pubsync() != 0) throw WriteFailure{reader.record_line()};
    }
  } catch (const csv::Error& error) {
    if (sink.pubsync() != 0 && write_error(out) == EPIPE) return 0;
    err << "worksheet-batch: line " << error.line();
    if (error.column() > 0) err << ", column " << error.column();
    const std::string message = error.what();
    std::size_t at = 0;
    for (std::size_t end; (end = message.find('\n', at)) != std::string::npos; at = end + 1) {
      err << ": " << message.substr(at, end - at) << "\nworksheet-batch";
    }
    err << ": " << message.substr(at) << '\n';
    return 2;
  } catch (const WriteFailure& failure) {
    const int cause = write_error(out);
    if (cause == EPIPE) return 0;  // the reader has gone away: not an error
    err << "worksheet-batch: line " << failure.line << ": cannot write the output";
    if (cause != 0) err << ": " << std::strerror(cause);
    err << '\n';
    return 2;
  }
  return 0;
}

}  // namespace batch
