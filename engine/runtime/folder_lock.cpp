/*
 * Holds a folder by keeping an flock()ed descriptor open on a file inside it. Acquiring opens the
 * file, tries the lock without waiting, and hands the descriptor to a new object only on success;
 * a failure leaves the caller's `lock` as it was.
 */
#include "engine/runtime/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::runtime {

FolderLock::Result FolderLock::acquire(const std::string& folder, std::unique_ptr<FolderLock>& lock,
                                       std::string& error) {
    const std::string path = folder + "/" + kFileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // flock needs no write access: a read-only folder that has the file is still locked.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return Result::Unlockable;
    }
    int rc;
    // A signal may interrupt the call, which is no verdict on the lock, so it is tried again.
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // close() may overwrite errno, so it is saved first.
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            error = "the data folder " + folder + " is in use by another instance";
            return Result::InUse;
        }
        error = "cannot lock " + path + ": " + std::strerror(e);
        return Result::Unlockable;
    }
    lock.reset(new FolderLock(fd));
    return Result::Locked;
}

// Closing the descriptor releases the lock; the file itself stays.
FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace engine::runtime
