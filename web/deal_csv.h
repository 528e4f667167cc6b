// The page's deals as CSV in worksheet-batch's input format, read and
// written with worksheet-batch's own reader, writer and header matching
// (tools/csv.h, tools/header_match.h, tools/rows.h), so that a file reads
// the same in both.
//
// Writing: one header, then one record a deal:
//   name, the typed cells in the window's Tab order under the names the
//   window gives them to a screen reader, the analysis' eight inputs
//   (price_paid ... extra_principal), memo, id, changed.
// "name", "memo", "id" and "changed" name no cell and come close to none, so
// worksheet-batch copies them through as label columns; "id" is the deal's
// identity and "changed" when it was last changed (as the page writes it,
// an ISO 8601 time in UTC), so that a file read back updates the deals it
// came from. The delimiter is ',' with the decimal separator '.', and ';'
// with ','; worksheet-batch reads the file with
//   worksheet-batch --analysis deals.csv                               ('.')
//   worksheet-batch --analysis --decimal , --delimiter ';' deals.csv   (',')
// A deal's texts are written as typed, except that
//   - a number typed with the other decimal separator than the file's is
//     written with the file's (the number's grammar holds one separator and
//     no grouping, so the swap is exact); a text that does not read as a
//     number stays as it is;
//   - a text that a spreadsheet would run as a formula (batch::formula_like:
//     = + - @, a tab or a CR at its start, and not a number) gets a leading
//     "'", as worksheet-batch --spreadsheet-safe writes it. So does a text
//     that is such a text behind leading "'"s, so that reading takes exactly
//     one "'" off again. A cell's text that reads as a number is never
//     changed ("+5" and "-1E3" are numbers to a spreadsheet too).
//
// Reading (read()): the file's bytes, UTF-8, at most kMaxBytes.
//   - The delimiter is ',' or ';': the one under which more fields of the
//     first record name a cell or an analysis input (',' when neither).
//   - The header is resolved as worksheet-batch --analysis resolves it, with
//     its messages: a near miss of a cell's or an input's name, a cell
//     named twice, a computed cell, no cell named at all are the file's
//     error, and nothing is read.
//   - The label column "name" gives the deal's name (without one, the first
//     label column other than "memo"), "memo" its memo; any other label
//     column is added to the memo as a line "HEADER: text".
//   - Each later record is a deal or a rejected row with the reason, as
//     worksheet-batch --on-bad-row skip reports it: a field count other
//     than the header's, malformed CSV, a field past kMaxField bytes, bytes
//     that are not UTF-8. A record whose fields are all empty is no deal and
//     no rejection.
//   - A deal keeps every text as it is in the file, whether it reads or
//     not, as the sheet keeps what is typed: a cell's text that does not
//     read as a number (the loan period: as a whole number), and an
//     analysis input that the analysis rejects, are kept and named in the
//     deal's notes with the worksheet's own message, which the sheet shows
//     again when the deal is opened.
//   - The decimal separator is '.' for ',' files and ',' for ';' files,
//     unless no text of a cell or an analysis input reads as a number only
//     with that one and some do only with the other. A file with an "id"
//     column is the page's own, written so: its delimiter names its
//     separator, and nothing is guessed.
//   - Every text keeps its characters exactly, formula-like or not (the
//     page only ever shows them as text); one "'" before a formula-like
//     text that does not read as a number, as writing puts it, is taken off.
//   - The label columns "id" and "changed" give the deal's identity and the
//     time it was last changed, as texts; they are not added to the memo.
//   - The file's error speaks to the page's user: where worksheet-batch
//     says to declare a label column with --label, the page says to rename
//     the column.
//   - More than kMaxRows records after the header are the file's error.
// Nothing here throws but std::bad_alloc.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace deal_csv {

inline constexpr std::size_t kMaxBytes = std::size_t{16} << 20;  // of a file read
inline constexpr std::size_t kMaxField = std::size_t{1} << 20;   // of a field, as worksheet-batch's default
inline constexpr std::size_t kMaxRows = 1000;                    // records after the header

inline constexpr std::string_view kNameColumn = "name";
inline constexpr std::string_view kMemoColumn = "memo";
inline constexpr std::string_view kIdColumn = "id";
inline constexpr std::string_view kChangedColumn = "changed";

// The name of a deal's hold text k: an analysis input's, or a target's.
std::string_view part_name(std::size_t k);

struct Deal {
  long line = 0;              // where its record starts (reading)
  std::string decimal = ".";  // the separator its numbers were typed with (writing)
  std::string name;
  std::vector<std::pair<int, std::string>> cells;  // cell number and text, non-empty texts only
  // The hold's eight inputs (analysis::kInputNames' order), then the
  // offer's four targets (analysis::kTargets'): part_name(k) names each.
  std::array<std::string, 12> hold;
  std::string memo;
  std::string id;                  // the deal's identity, as text; empty: none
  std::string changed;             // when it was last changed, as text; empty: unknown
  std::vector<std::string> notes;  // texts that do not read, with why (reading)
};

struct Rejected {
  long line = 0;
  std::string why;
};

struct Import {
  std::string error;  // the file's; empty when it was read
  std::string decimal = ".";
  char delimiter = ',';
  std::vector<Deal> deals;
  std::vector<Rejected> rejected;
};

// The typed cells, in the window's Tab order.
const std::vector<int>& typed_cells();

// The keys of a record's fields in their order: "name", "EditN" for each
// typed cell, the inputs' names, "memo", "id", "changed".
std::vector<std::string> keys();

// The file of `deals`, with the decimal separator `decimal` ("." or ",").
std::string write(const std::vector<Deal>& deals, std::string_view decimal);

Import read(std::string_view bytes);

// {"error": null | text, "decimal", "delimiter", "deals": [{"line", "name",
// "cells": {"EditN": text, ...}, "memo", "hold": {"price_paid": text, ...},
// "id", "changed", "notes": [text, ...]}], "rejected": [{"line", "why"}]}
std::string json(const Import& import);

}  // namespace deal_csv
