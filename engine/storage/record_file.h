#pragma once
// Record files: "<data folder>/<name>.dat", each one MS-NRBF stream (see nrbf.h).
//
// Names come from game data (weapon and mission names), so a name is checked before it
// reaches a path: it must be non-empty, at most 200 bytes, must not start with '.', and must
// contain no '/', '\\', "..", or control characters. An invalid name is refused with a
// warning: a write does nothing, a read reports the record as missing.
//
// Writes are atomic: a temporary file in the same folder, fsync, rename over the old file,
// fsync the folder. A crash leaves either the old record or the new one, never a torn one.
// A write of exactly the bytes the file already holds leaves the file as it is.
// A failed write (disk full, read-only folder) logs a warning and leaves the old file intact.
//
// A record that was read but is not exactly the expected stream is "unreadable": it is moved
// aside to "<name>.dat.unreadable-<n>" (kept for diagnosis), one warning is logged, and the
// caller is told the record is missing, so it writes fresh values as on a first run.
//
// A record that exists but cannot be read (permission denied, an I/O error, something that is
// not a regular file, such as a folder or a FIFO) is "unavailable": it is left as it is, one
// warning says why, and for the rest of the run (until the data folder changes) writes to it
// are held in memory and reads return what was held, so the caller's fresh values serve the
// run and nothing is written over the file. Opening never blocks.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/nrbf.h"

namespace engine::storage {

bool valid_record_name(std::string_view name);
// Full path of the record file, or "" for an invalid name.
std::string record_path(std::string_view name);
bool record_exists(std::string_view name);

// Replaces the record file atomically. False (after one warning) when the name is invalid or
// the write failed; false, without another warning, when the record is held in memory.
bool write_record_file(std::string_view name, std::span<const std::uint8_t> bytes);

enum class RecordRead { Ok, Missing, Unreadable, Unavailable };
// The whole file, or what this run holds for an unavailable one. Files larger than
// kMaxRecordBytes are Unreadable without being read.
inline constexpr std::size_t kMaxRecordBytes = 64 * 1024;
RecordRead read_record_file(std::string_view name, std::vector<std::uint8_t>& bytes);

// Moves an existing record file aside under a new name in the same folder; returns the new
// path ("" when nothing was moved).
std::string move_record_aside(std::string_view name);

// Ends this run's holding of unavailable records (the data folder changed).
void forget_held_records();

// Encodes and writes one record.
bool save_record(std::string_view name, const nrbf::Schema& schema,
                 std::string_view library_simple_name, std::span<const std::int32_t> values);
// Reads and decodes one record. Ok fills `values`; an unreadable file is moved aside with one
// warning and reported as Missing; an unavailable one is reported as Unavailable.
RecordRead load_record(std::string_view name, const nrbf::Schema& schema,
                       std::string_view library_simple_name, std::span<std::int32_t> values);

}  // namespace engine::storage
