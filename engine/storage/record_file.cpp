/*
 * Stores small named byte records as files in the data folder and reads them back, with an encode
 * and decode layer on top. A save turns values into bytes with nrbf::write and passes them to
 * write_record_file; a load gets bytes from read_record_file and checks them with nrbf::read. Both
 * paths share one in-memory map, keyed by full path, of records that must be left alone on disk.
 * Once a path is in that map, its reads and writes are served from memory until
 * forget_held_records clears it.
 */
#include "engine/storage/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

namespace engine::storage {
namespace {

// Leaves room for what is added to a name under the usual 255-byte limit of file systems: a
// temporary name adds a dot, ".dat", ".tmp-", the process id, a dash and the counter, so with two
// ten-digit numbers 200 bytes become 231.
constexpr std::size_t kMaxNameBytes = 200;
constexpr std::string_view kTempMarker = ".tmp-";

std::string errno_text(int e) { return std::strerror(e); }

// write() may take only part of the buffer, so the loop advances by what was taken and goes on; a
// signal before any byte was taken (EINTR) is retried. On false, errno still holds the cause for
// the caller's message.
bool write_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool fsync_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Temporary files left by a crash between create and rename are removed once per folder.
// Their names start with '.', which no record name may, so they never clash with a record.
void sweep_temporaries(const std::string& folder) {
    // Only the latest folder is remembered, so going back to an earlier one sweeps it again.
    static std::string swept;
    if (swept == folder) return;
    swept = folder;
    std::error_code ec;
    // With `ec` given, a folder that cannot be opened yields an empty loop instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string n = e.path().filename().string();
        // Matches names such as ".rifle.dat.tmp-812-0"; the leading dot is required because a
        // record may itself be named "a.dat.tmp-1".
        if (n.size() > 1 && n[0] == '.' && n.find(std::string(".dat") + std::string(kTempMarker)) !=
                                                std::string::npos) {
            std::error_code ignore;
            std::filesystem::remove(e.path(), ignore);
        }
    }
}

// Records that exist but cannot be read, by path, with what this run wrote to them.
struct Held {
    // Empty until this run writes the record; a write of zero bytes still sets it, to an empty
    // vector, and then reads as Ok.
    std::optional<std::vector<std::uint8_t>> bytes;
};
std::unordered_map<std::string, Held>& held() {
    static std::unordered_map<std::string, Held> h;
    return h;
}

// An existing entry is kept with its bytes, so the warning appears once per path. The reference
// stays good when other paths are added, but not after forget_held_records.
Held& hold(const std::string& path, const std::string& why) {
    auto [it, added] = held().try_emplace(path);
    if (added)
        log::warning("record: cannot read " + path + " (" + why +
                     "); it is left as it is and this run's changes to it are kept in memory only");
    return it->second;
}

Held* held_at(const std::string& path) {
    auto it = held().find(path);
    return it == held().end() ? nullptr : &it->second;
}

// The regular file at `path` holds exactly `bytes` (read without blocking; any doubt is "no").
bool holds_exactly(const std::string& path, std::span<const std::uint8_t> bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    // One byte more than expected, so that a longer file shows: for 3 expected bytes the buffer is
    // 4, and a 5-byte file gives got = 4, which differs from 3.
    std::vector<std::uint8_t> have(bytes.size() + 1);
    std::size_t got = 0;
    while (got < have.size()) {
        ssize_t r = ::read(fd, have.data() + got, have.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return got == bytes.size() && std::equal(bytes.begin(), bytes.end(), have.begin());
}

void warn_invalid(std::string_view name) {
    log::warning("record: refused name \"" + std::string(name) + "\" (not a plain file name)");
}

}  // namespace

bool valid_record_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char ch : name) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative
        // and be refused as control characters.
        auto u = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

std::string record_path(std::string_view name) {
    if (!valid_record_name(name)) return {};
    return data_folder() + "/" + std::string(name) + ".dat";
}

bool record_exists(std::string_view name) {
    std::string p = record_path(name);
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool write_record_file(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (!valid_record_name(name)) {
        warn_invalid(name);
        return false;
    }
    const std::string& folder = data_folder();
    sweep_temporaries(folder);
    // Together with the process id this gives each write its own temporary name, which the O_EXCL
    // create below relies on.
    static std::atomic<unsigned> counter{0};
    const std::string final_path = folder + "/" + std::string(name) + ".dat";
    const std::string temp_path = folder + "/." + std::string(name) + ".dat" +
                                  std::string(kTempMarker) + std::to_string(::getpid()) + "-" +
                                  std::to_string(counter++);

    // Held records keep the newest bytes for later reads; false tells the caller that nothing
    // reached the disk.
    if (Held* h = held_at(final_path)) {
        h->bytes.emplace(bytes.begin(), bytes.end());
        return false;
    }
    // Renaming over a folder, a FIFO or a device would replace what the player put there.
    struct stat st;
    const bool exists = ::stat(final_path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        hold(final_path, "not a regular file").bytes.emplace(bytes.begin(), bytes.end());
        return false;
    }
    // The same bytes again (the game rewrites a weapon's record every frame the fire stick is
    // held with the weapon empty): the file already says it, and two fsyncs a frame would
    // stall the game on a busy disk.
    if (exists && static_cast<std::size_t>(st.st_size) == bytes.size() && holds_exactly(final_path, bytes))
        return true;

    // `e` is taken as an argument so that errno is saved before close and unlink can change it.
    auto fail = [&](const char* step, int e, int fd) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp_path.c_str());
        log::warning("record: cannot write " + final_path + " (" + step + ": " + errno_text(e) +
                     "); the previous record is kept");
        return false;
    };

    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create", errno, -1);
    if (!write_all(fd, bytes.data(), bytes.size())) return fail("write", errno, fd);
    // The data must be on disk before the rename, or a crash could leave the final name pointing
    // at incomplete contents.
    if (::fsync(fd) != 0) return fail("fsync", errno, fd);
    // Passes -1 because the descriptor must not be closed a second time after close has reported
    // an error.
    if (::close(fd) != 0) return fail("close", errno, -1);
    if (::rename(temp_path.c_str(), final_path.c_str()) != 0) return fail("rename", errno, -1);
    // The rename is only durable once the folder's entry is on disk too.
    if (!fsync_folder(folder))
        log::warning("record: cannot flush the folder of " + final_path + ": " + errno_text(errno));
    // Still true when only the folder flush failed, since the new record is already in place under
    // its name.
    return true;
}

RecordRead read_record_file(std::string_view name, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!valid_record_name(name)) {
        warn_invalid(name);
        return RecordRead::Missing;
    }
    const std::string path = record_path(name);
    if (const Held* h = held_at(path)) {
        // Held but not yet written this run: there are no bytes to give, and the file is not tried
        // again.
        if (!h->bytes) return RecordRead::Unavailable;
        bytes = *h->bytes;
        return RecordRead::Ok;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return RecordRead::Missing;
        hold(path, errno_text(errno));
        return RecordRead::Unavailable;
    }
    auto unavailable = [&](const std::string& why) {
        ::close(fd);
        bytes.clear();
        hold(path, why);
        return RecordRead::Unavailable;
    };
    struct stat st;
    // Checks the opened descriptor, not the path, so the file tested is the very one read below.
    if (::fstat(fd, &st) != 0) return unavailable(errno_text(errno));
    if (!S_ISREG(st.st_mode)) return unavailable("not a regular file");
    // Read at most one byte past the limit, whatever the file claims to hold.
    bytes.resize(kMaxRecordBytes + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return unavailable(errno_text(errno));
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    bytes.resize(got);
    // A file of exactly 65536 bytes passes; one more byte fills the buffer and makes it
    // Unreadable.
    if (got > kMaxRecordBytes) {
        bytes.clear();
        return RecordRead::Unreadable;
    }
    return RecordRead::Ok;
}

void forget_held_records() { held().clear(); }

std::string move_record_aside(std::string_view name) {
    const std::string path = record_path(name);
    if (path.empty()) return {};
    for (int n = 1; n < 10000; ++n) {
        std::string aside = path + ".unreadable-" + std::to_string(n);
        struct stat st;
        // lstat also counts a dangling link as taken. If "rifle.dat.unreadable-1" exists, the next
        // try is "-2", so earlier copies are not overwritten.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) {
            fsync_folder(data_folder());
            return aside;
        }
        // A failed rename, for example because there is no such record, ends the search instead of
        // trying further numbers.
        return {};
    }
    return {};
}

bool save_record(std::string_view name, const nrbf::Schema& schema,
                 std::string_view library_simple_name, std::span<const std::int32_t> values) {
    if (!valid_record_name(name)) {
        warn_invalid(name);
        return false;
    }
    const std::vector<std::uint8_t> bytes = nrbf::write(schema, library_simple_name, values);
    return write_record_file(name, bytes);
}

RecordRead load_record(std::string_view name, const nrbf::Schema& schema,
                       std::string_view library_simple_name, std::span<std::int32_t> values) {
    std::vector<std::uint8_t> bytes;
    RecordRead r = read_record_file(name, bytes);
    if (r == RecordRead::Ok && nrbf::read(bytes, schema, library_simple_name, values))
        return RecordRead::Ok;
    // Neither case leaves a file to move aside. What goes on from here is either an oversized file
    // or bytes that do not decode for this schema.
    if (r == RecordRead::Missing || r == RecordRead::Unavailable) return r;
    // Held bytes of another kind of record: the file on disk is still not ours to move.
    if (r == RecordRead::Ok && held_at(record_path(name))) return RecordRead::Unavailable;
    const std::string aside = move_record_aside(name);
    log::warning("record: " + record_path(name) + " is unreadable as " +
                 std::string(schema.class_name) +
                 (aside.empty() ? std::string("; it could not be moved aside")
                                : "; kept as " + aside) +
                 "; treated as missing");
    return RecordRead::Missing;
}

}  // namespace engine::storage
