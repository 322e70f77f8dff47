/*
 * Moves, resets and closes all take the descriptor through release(), which leaves -1 behind, so
 * one owner never closes the same number twice.
 */
#include "TolmCore/FileDescriptor.h"

#include <unistd.h>
#include <utility>

namespace tolm {

FileDescriptor::~FileDescriptor() {
    close();
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_descriptor(other.release()) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

int FileDescriptor::release() {
    return std::exchange(m_descriptor, -1);
}

void FileDescriptor::reset(int descriptor) {
    close();
    m_descriptor = descriptor;
}

int FileDescriptor::close() {
    // Ownership ends before the system call, so a failed close is not repeated by the destructor.
    const int owned = release();
    return owned >= 0 ? ::close(owned) : 0;
}

} // namespace tolm
