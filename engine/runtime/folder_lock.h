#pragma once
// An exclusive lock on a data folder for as long as the object lives, so two instances of the
// game never read and write one folder's settings and records at once (start bonuses and
// purchases would be lost between them). The lock is an advisory flock() on the file ".lock"
// in the folder; the system drops it when the process ends, however it ends.
#include <memory>
#include <string>

namespace engine::runtime {

class FolderLock {
public:
    enum class Result { Locked, InUse, Unlockable };
    // Locked: `lock` holds the folder. InUse: another process holds it. Unlockable: no lock
    // file can be made or opened there (a read-only folder); `error` says why.
    static Result acquire(const std::string& folder, std::unique_ptr<FolderLock>& lock, std::string& error);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    static constexpr const char* kFileName = ".lock";

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace engine::runtime
