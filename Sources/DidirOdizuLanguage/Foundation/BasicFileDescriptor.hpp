#pragma once
// An owned POSIX file descriptor, closed when it goes out of scope.
#include <unistd.h>

class BasicFileDescriptor {
public:
    BasicFileDescriptor() noexcept = default;
    explicit BasicFileDescriptor(int fd) noexcept : fd_(fd) { }
    ~BasicFileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    BasicFileDescriptor(BasicFileDescriptor&& other) noexcept : fd_(other.release()) { }
    BasicFileDescriptor& operator=(BasicFileDescriptor&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
    BasicFileDescriptor(const BasicFileDescriptor&) = delete;
    BasicFileDescriptor& operator=(const BasicFileDescriptor&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    int release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports close()'s result (a write's last chance to fail).
    int close() noexcept
    {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_ = -1;
};
