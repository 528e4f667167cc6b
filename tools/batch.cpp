#include "tools/batch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "tools/csv.h"
#include "tools/fd_stream.h"
#include "tools/layout.h"
#include "tools/message.h"
#include "tools/ordered_map.h"
#include "tools/rows.h"

namespace batch {

namespace {

// Rows read together and evaluated by one worksheet.
struct Chunk {
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;          // where each row starts
  std::size_t count = 0;            // rows in use (the vectors are reused)
  std::string out;                  // their records
  std::optional<csv::Error> error;  // stops the run after `out`
  std::vector<csv::Error> skipped;  // bad rows gone past, in input order
  std::size_t unwritten = 0;        // of the rows in use: those skipped in evaluation
};

constexpr std::size_t kChunkRows = 64;
// A chunk ends early once its rows hold this much, so that the chunks in
// flight stay small however long the rows are.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// What a row's strings and a chunk's output may keep allocated for reuse;
// a longer row's are given back once it is done.
constexpr std::size_t kKeptBytes = std::size_t{64} << 10;
constexpr std::size_t kKeptFields = 1024;

// The bytes `row` holds, counting each field's string.
std::size_t row_bytes(const std::vector<std::string>& row) {
  std::size_t bytes = row.capacity() * sizeof(std::string);
  for (const std::string& field : row) bytes += field.capacity();
  return bytes;
}

// Gives back what a long row or a long output keeps allocated.
void trim(std::vector<std::string>& row) {
  if (row.capacity() > kKeptFields) {
    std::vector<std::string>().swap(row);
    return;
  }
  for (std::string& field : row) {
    if (field.capacity() > kKeptBytes) std::string().swap(field);
  }
}

void evaluate_chunk(Chunk& chunk, Evaluator& evaluator, const Layout& layout, const Columns& columns, bool skip,
                    bool analyse) {
  chunk.out.clear();
  chunk.unwritten = 0;
  for (std::size_t i = 0; i < chunk.count; ++i) {
    evaluator.evaluate(chunk.rows[i], columns);
    std::optional<analysis::Result> analysis;
    if (analyse) analysis = layout.analyse(chunk.rows[i], evaluator);
    if (std::optional<std::string> error =
            layout.row(chunk.out, chunk.rows[i], evaluator, analysis ? &*analysis : nullptr)) {
      if (skip) {
        chunk.skipped.emplace_back(chunk.lines[i], 0, *error);
        ++chunk.unwritten;
        continue;
      }
      chunk.error.emplace(chunk.lines[i], 0, *error);
      return;
    }
  }
  // Those met in reading come first; all in line order.
  std::stable_sort(chunk.skipped.begin(), chunk.skipped.end(),
                   [](const csv::Error& a, const csv::Error& b) { return a.line() < b.line(); });
}

// The cause of the output's first failed write, when it is known (0: not).
int write_error(std::ostream& out) {
  const auto* output = dynamic_cast<const fdio::Output*>(out.rdbuf());
  return output != nullptr ? output->error() : 0;
}

// Thrown when the output has failed.
struct WriteFailure {
  long line;
};

// "worksheet-batch: line N[, column C]: MESSAGE", a line of its own for
// each line of the message; the input's texts in it shown as text.
void print(std::ostream& err, const csv::Error& error) {
  err << "worksheet-batch: line " << error.line();
  if (error.column() > 0) err << ", column " << error.column();
  const std::string& message = error.message();
  std::size_t at = 0;
  for (std::size_t end; (end = message.find('\n', at)) != std::string::npos; at = end + 1) {
    err << ": " << tools::shown(message.substr(at, end - at)) << "\nworksheet-batch";
  }
  err << ": " << tools::shown(message.substr(at)) << '\n';
}

// The second line of a field count's message where --decimal is the
// delimiter.
std::string same_separators(const std::string& decimal) {
  return "--decimal and the delimiter are both '" + decimal +
         "': a number's decimal separator splits its field unless the field is quoted; if the file's delimiter "
         "is another, say so (--delimiter ';')";
}

}  // namespace

int run(std::istream& in, std::ostream& out, std::ostream& err, const Options& options, Outcome* outcome) {
  Outcome own_outcome;
  Outcome& result = outcome != nullptr ? *outcome : own_outcome;
  result = {};
  csv::Reader reader(in, options.delimiter, options.max_field, options.max_row, options.max_fields);
  std::streambuf& sink = *out.rdbuf();
  std::vector<std::string> fields;
  const bool skip = options.on_bad_row == BadRow::skip;
  bool rows_begun = false;  // the output's header is written
  const auto write = [&](const std::string& text, long line) {
    if (sink.sputn(text.data(), static_cast<std::streamsize>(text.size())) !=
        static_cast<std::streamsize>(text.size())) {
      throw WriteFailure{line};
    }
  };
  try {
    if (!reader.read(fields)) throw csv::Error(1, 0, "no header: the input holds no row");
    const long header_line = reader.record_line();
    for (std::size_t column = 0; column < fields.size(); ++column) {
      if (fields[column].find('\0') != std::string::npos) {
        throw csv::Error(header_line, static_cast<long>(column + 1),
                         "the header holds NUL bytes; is the file UTF-16 without a byte-order mark? Then say "
                         "--encoding UTF-16LE (or UTF-16BE)");
      }
      if (const std::optional<std::string> problem = not_text(fields[column], options.encoding)) {
        throw csv::Error(
            header_line, static_cast<long>(column + 1),
            "the header holds " + *problem + "; is the file a CSV table" +
                (options.encoding.empty() ? "? For another encoding say --encoding, as --encoding cp1252" : "?"));
      }
    }
    const Columns columns =
        resolve_header(fields, header_line, options.labels, options.strict, options.delimiter, options.analysis);
    const std::size_t width = fields.size();

    const Layout layout(fields, header_line, columns, options);
    if (!columns.labels.empty() && options.list_labels) {
      err << "worksheet-batch: label columns (they name no cell, copied unchanged):";
      for (const std::size_t column : columns.labels) {
        err << (column == columns.labels.front() ? " " : ", ") << column + 1 << " '" << tools::shown(fields[column])
            << "'";
      }
      err << '\n';
    }
    write(layout.header(), header_line);
    rows_begun = true;

    // Each worker has a worksheet of its own. The map stops its threads
    // before the layout and the columns they use go.
    OrderedMap<Chunk> map(std::max(1u, options.jobs), [&]() -> OrderedMap<Chunk>::Worker {
      auto evaluator = std::make_shared<Evaluator>(options.decimal);
      return [evaluator, &layout, &columns, skip, &options](Chunk& chunk) {
        evaluate_chunk(chunk, *evaluator, layout, columns, skip, options.analysis);
      };
    });
    const std::size_t chunk_rows = map.threaded() ? kChunkRows : 1;

    // Writes the finished chunks at the front; with `all`, waits for every
    // chunk in flight. Throws a chunk's error after its rows.
    const auto drain = [&](bool all) {
      map.pop(all, [&](Chunk& chunk) {
        const long last_line = chunk.count > 0 ? chunk.lines[chunk.count - 1] : 0;
        write(chunk.out, last_line);
        if (chunk.out.capacity() > kChunkBytes) std::string().swap(chunk.out);
        if (chunk.error) {
          sink.pubsync();
          throw *chunk.error;
        }
        for (const csv::Error& error : chunk.skipped) print(err, error);
        result.skipped += static_cast<long>(chunk.skipped.size());
        result.written += static_cast<long>(chunk.count - chunk.unwritten);
        if (options.progress) options.progress(result.written);
      });
    };

    std::optional<csv::Error> input_error;
    while (!input_error) {
      std::unique_ptr<Chunk> chunk = map.spare();
      chunk->count = 0;
      chunk->error.reset();
      chunk->skipped.clear();
      bool more = true;
      std::size_t bytes = 0;  // held by the chunk's rows
      try {
        // A chunk ends early when no further input is waiting, so that a
        // table fed line by line through a pipe is answered line by line.
        while (chunk->count < chunk_rows) {
          if (chunk->rows.size() <= chunk->count) chunk->rows.emplace_back();
          std::vector<std::string>& row = chunk->rows[chunk->count];
          trim(row);
          std::optional<csv::Error> bad;
          try {
            if (!reader.read(row)) {
              more = false;
              break;
            }
            bad = bad_row(row, width, reader.record_line(), options.encoding,
                          "; for a file in another encoding say --encoding, as --encoding cp1252");
            // A decimal separator that is the delimiter splits every
            // number that is not quoted: the count is off for that cause.
            if (bad && bad->column() == 0 && options.decimal == std::string(1, options.delimiter)) {
              bad.emplace(bad->line(), 0, bad->message() + "\n" + same_separators(options.decimal));
            }
          } catch (const csv::Error& error) {
            if (!skip) throw;
            bad = error;
            reader.skip_line();
          }
          if (bad) {
            if (!skip) throw *bad;
            chunk->skipped.push_back(*bad);
          } else {
            if (chunk->lines.size() <= chunk->count) chunk->lines.emplace_back();
            chunk->lines[chunk->count++] = reader.record_line();
            bytes += row_bytes(row);
          }
          if (in.rdbuf()->in_avail() <= 0 || bytes >= kChunkBytes) break;
        }
      } catch (const csv::Error& error) {
        input_error = error;
        more = false;
      }
      const bool waiting = more && in.rdbuf()->in_avail() <= 0;
      if (chunk->count > 0 || !chunk->skipped.empty()) map.push(std::move(chunk));
      drain(!more || waiting);
      if (waiting && sink.pubsync() != 0) throw WriteFailure{reader.record_line()};
      if (!more) break;
    }
    drain(true);
    if (input_error) throw *input_error;
    if (sink.pubsync() != 0) throw WriteFailure{reader.record_line()};
  } catch (const csv::Error& error) {
    if (sink.pubsync() != 0 && write_error(out) == EPIPE) return 0;
    print(err, error);
    result.stopped_at_row = rows_begun;
    return 2;
  } catch (const WriteFailure& failure) {
    const int cause = write_error(out);
    if (cause == EPIPE) return 0;  // the reader has gone away: not an error
    err << "worksheet-batch: line " << failure.line << ": cannot write the output";
    if (cause != 0) err << ": " << std::strerror(cause);
    err << '\n';
    return 2;
  }
  if (result.skipped > 0) {
    err << "worksheet-batch: " << result.skipped << (result.skipped == 1 ? " bad row" : " bad rows") << " skipped; "
        << result.written << (result.written == 1 ? " row" : " rows") << " written\n";
    return 1;
  }
  return 0;
}

}  // namespace batch
