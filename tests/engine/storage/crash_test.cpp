// Kills a writer process at random moments and checks what survives: every record reads as a
// version that was written (never torn) and every acknowledged setting is there.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <random>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/nrbf.h"
#include "engine/storage/record_file.h"
#include "engine/storage/settings.h"
#include "storage_fixture.h"

namespace {
namespace st = engine::storage;
using testsupport::kWeapon;

std::array<std::int32_t, 6> version(int i) {
    return {i, -i, i * 3, ~i, INT_MAX - i, i & 1};
}

// The child: writes version i of the record, acknowledges, writes setting i, acknowledges.
[[noreturn]] void writer(const std::string& folder, int first, int ack_fd) {
    engine::log::set_echo(false);
    st::set_data_folder(folder);
    st::Settings s(folder + "/settings.db");
    auto ack = [&](char kind, int i) {
        std::string line = kind + std::to_string(i) + "\n";
        if (::write(ack_fd, line.data(), line.size()) < 0) _exit(3);
    };
    for (int i = first;; ++i) {
        if (!st::save_record("w", kWeapon, "NimbusCity", version(i))) _exit(4);
        ack('R', i);
        if (!s.set_int("k" + std::to_string(i), i)) _exit(5);
        ack('S', i);
    }
}

TEST(CrashTest, KilledWritersLeaveOnlyWholeRecordsAndEveryAcknowledgedSetting) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "nimbus-crash-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    engine::log::set_echo(false);

    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> delay_us(0, 20000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);

    int next = 1;
    int last_record = 0;  // newest acknowledged record version
    std::set<int> acked_settings;
    std::set<int> maybe_written;  // versions a writer may have written but not acknowledged
    int kills = 0, acks = 0;
    for (; kills < 200; ++kills) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "only " << kills << " kills in time";
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writer(folder, next, fds[1]);
        }
        ::close(fds[1]);

        // Collect acknowledgements until the moment of the kill.
        std::string pending;
        auto read_acks = [&](int timeout_ms) {
            pollfd p{fds[0], POLLIN, 0};
            while (::poll(&p, 1, timeout_ms) > 0) {
                char buf[4096];
                ssize_t n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                pending.append(buf, static_cast<std::size_t>(n));
                timeout_ms = 0;
            }
        };
        // Every other round counts its random moment from the writer's first acknowledged
        // write, so a busy machine (slow start-up, slow fsync) still kills writers mid-work;
        // the other rounds count from the fork and also hit start-up and recovery.
        if (kills % 2 == 1) {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (pending.find('\n') == std::string::npos &&
                   std::chrono::steady_clock::now() < give_up)
                read_acks(5);
        }
        const auto kill_at =
            std::chrono::steady_clock::now() + std::chrono::microseconds(delay_us(rng));
        while (std::chrono::steady_clock::now() < kill_at) read_acks(1);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;
        read_acks(0);  // lines written before death
        ::close(fds[0]);

        int newest = next - 1;
        int round_record = 0;
        for (std::size_t at = 0, nl; (nl = pending.find('\n', at)) != std::string::npos; at = nl + 1) {
            int i = std::stoi(pending.substr(at + 1, nl - at - 1));
            if (pending[at] == 'R') last_record = round_record = i;
            else acked_settings.insert(i);
            newest = std::max(newest, i);
            ++acks;
        }

        // Killed between writing a record and acknowledging it?
        maybe_written.insert(round_record ? round_record + 1 : next);

        // The record: whole, and the last acknowledged version or a later one that a writer
        // may have finished without saying so.
        st::set_data_folder(folder);
        std::vector<std::uint8_t> bytes;
        auto r = st::read_record_file("w", bytes);
        if (last_record > 0) {
            ASSERT_EQ(r, st::RecordRead::Ok) << "after kill " << kills;
            std::array<std::int32_t, 6> got{};
            ASSERT_TRUE(st::nrbf::read(bytes, kWeapon, "NimbusCity", got))
                << "torn record after kill " << kills;
            int v = got[0];
            EXPECT_TRUE(v == last_record || (v > last_record && maybe_written.count(v)))
                << "record version " << v << ", acknowledged " << last_record;
            EXPECT_EQ(got, version(v));
        }
        // The settings: every acknowledged one.
        {
            st::Settings s(folder + "/settings.db");
            ASSERT_TRUE(s.persistent()) << (engine::log::lines().empty() ? std::string("(no log)")
                                                                          : engine::log::lines().back().text);
            for (int i : acked_settings)
                ASSERT_EQ(s.get_int("k" + std::to_string(i)), i) << "lost setting " << i;
        }
        // Next writer starts past anything the last one may have written unacknowledged.
        next = newest + 2;
    }
    EXPECT_EQ(kills, 200);
    EXPECT_GE(acks, 100) << "writers were killed before doing anything";
    std::filesystem::remove_all(folder);
    st::set_data_folder("");
}

}  // namespace
