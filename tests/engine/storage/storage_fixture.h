#pragma once
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "support/reference_records.h"
#include "support/temp_data_folder.h"

namespace storagetest {

inline int warnings() {
    int n = 0;
    for (const auto& l : engine::log::lines()) n += l.warning ? 1 : 0;
    return n;
}

// Each test gets a fresh data folder, removed afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::make_unique<testsupport::TempDataFolder>("storage-test");
        ASSERT_TRUE(data_->ok());
        folder_ = data_->path();
        engine::log::set_echo(false);
        engine::log::clear();
    }
    void TearDown() override { data_.reset(); }
    static int warnings() { return storagetest::warnings(); }
    std::unique_ptr<testsupport::TempDataFolder> data_;
    std::string folder_;
};

using testsupport::from_hex;

// Checks made in a child process, collected as text for the parent to report.
class ChildReport {
public:
    void check(bool ok, const std::string& what) {
        if (!ok) text_ += what + "\n";
    }
    // The child could not set up what the checks need; the parent skips with this reason.
    void skip(const std::string& why) { text_ = "skip: " + why; }
    bool skipped() const { return text_.rfind("skip: ", 0) == 0; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

#define CHILD_CHECK(report, cond) \
    (report).check((cond), std::string(__FILE__) + ":" + std::to_string(__LINE__) + ": " #cond)

// Runs `body` in a forked child, so that dropped rights and private mounts end with it, and
// returns what it reported: "" when every check held.
inline std::string in_child(const std::function<void(ChildReport&)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid < 0) return std::string("fork: ") + std::strerror(errno);
    if (pid == 0) {
        ::close(fds[0]);
        ChildReport r;
        body(r);
        const std::string& t = r.text();
        std::size_t at = 0;
        while (at < t.size()) {
            ssize_t w = ::write(fds[1], t.data() + at, t.size() - at);
            if (w <= 0) break;
            at += static_cast<std::size_t>(w);
        }
        _exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[1024];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "the child ended abnormally (status " + std::to_string(status) + ")\n";
    return out;
}

// Runs `body` in a child: any check that did not hold fails the test; a child that could not
// set up what its checks need adds why to `skipped`, so the other rows still run.
inline void expect_in_child(const std::string& what, const std::function<void(ChildReport&)>& body,
                            std::vector<std::string>& skipped) {
    const std::string report = in_child(body);
    if (report.rfind("skip: ", 0) == 0) skipped.push_back(what + ": " + report.substr(6));
    else EXPECT_EQ(report, "") << what;
}

// Skips the test, after its other rows ran, when some row could not run here.
#define SKIP_IF_ANY(skipped)                                                    \
    do {                                                                        \
        std::string why_;                                                       \
        for (const std::string& s_ : (skipped)) why_ += s_ + "; ";              \
        if (!why_.empty()) GTEST_SKIP() << "rows that cannot run here: " << why_; \
    } while (0)

// In a child: makes permission bits bind. They do not stop root, so a root child becomes the
// unprivileged "nobody" user; any other user is bound by them already. "" or why not.
inline std::string obey_permissions() {
    if (::geteuid() != 0) return "";
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
        return std::string("cannot give up root rights: ") + std::strerror(errno);
    return "";
}

inline bool write_text(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// In a child: a mount table of its own, so mounts made there vanish with it. Root with the
// administrator capability gets one directly, other users through a user namespace where the
// kernel allows one. "" or why not.
inline std::string private_mounts() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no private mount table (neither as administrator nor in a user "
                               "namespace): ") +
                   std::strerror(errno);
        if (!write_text("/proc/self/setgroups", "deny") ||
            !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return std::string("cannot map the user namespace: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    return "";
}

// In a child with private mounts: a small empty file system of `bytes` over `folder`.
inline std::string mount_small_disk(const std::string& folder, std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("cannot mount a small file system: ") + std::strerror(errno);
    return "";
}

// Fills the file system of `folder` with `path` until fewer than `leave` bytes are free.
inline std::string fill_disk(const std::string& path, std::size_t leave) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("cannot create the filler: ") + std::strerror(errno);
    const std::string block(4096, 'f');
    off_t size = 0;
    while (::write(fd, block.data(), block.size()) > 0) size += static_cast<off_t>(block.size());
    const int e = errno;
    if (e != ENOSPC) {
        ::close(fd);
        return std::string("the filler stopped before the disk was full: ") + std::strerror(e);
    }
    // Give back a little, so what fails is the database's 32 KB index, not any write at all.
    const off_t give_back = static_cast<off_t>(leave / 2);
    bool ok = size >= give_back && ::ftruncate(fd, size - give_back) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return "cannot trim the filler";
    struct statvfs vfs;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (::statvfs(folder.c_str(), &vfs) != 0) return "cannot measure the free space";
    if (vfs.f_bavail * vfs.f_frsize >= leave) return "the disk did not fill";
    return "";
}

}  // namespace storagetest
