#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// A fast 64-bit fingerprint of a file's bytes (XXH3), for telling whether a
// file on the disk still holds what the program wrote into it. It guards
// against mix-ups, not against someone who forges a file on purpose.
class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;

    void update(const char* data, std::int64_t length);
    std::uint64_t digest() const;
    std::int64_t size() const { return size_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::int64_t size_ = 0;
};

struct FileFingerprint {
    std::int64_t size = 0;
    std::uint64_t hash = 0;

    friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;
};

// The fingerprint of the regular file at `path`, never through a symbolic
// link; nullopt when there is no regular file there or it cannot be read.
std::optional<FileFingerprint> fingerprintOfFile(const QString& path);
