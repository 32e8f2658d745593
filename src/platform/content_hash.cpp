/*
 * Runs bytes through a streaming XXH3 state and counts them alongside, so a fingerprint's size and
 * hash describe the same bytes. fingerprintOfFile feeds a file through it in 1 MiB pieces, and a
 * failure at any point gives nullopt, not a partial result.
 */
#include "platform/content_hash.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

struct ContentHash::State {
    XXH3_state_t xxh;
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) {
    XXH3_64bits_reset(&state_->xxh);
}

ContentHash::~ContentHash() = default;

void ContentHash::update(const char* data, std::int64_t length) {
    if (length > 0) {
        XXH3_64bits_update(&state_->xxh, data, std::size_t(length));
        size_ += length;
    }
}

std::uint64_t ContentHash::digest() const {
    return XXH3_64bits_digest(&state_->xxh);
}

std::optional<FileFingerprint> fingerprintOfFile(const QString& path) {
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; O_NOFOLLOW makes it
    // fail when the last path component is a symbolic link.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Checked on the open descriptor, so the file tested is the file read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    ContentHash hash;
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        hash.update(buffer.data(), n);
    }
    return FileFingerprint{hash.size(), hash.digest()};
}
