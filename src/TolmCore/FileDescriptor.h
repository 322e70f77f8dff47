#pragma once

namespace tolm {

// Owns one open file descriptor and closes it when destroyed; -1 owns nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1)
        : m_descriptor(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_descriptor; }
    bool valid() const { return m_descriptor >= 0; }
    // Gives up ownership without closing.
    int release();
    // Closes what it owns now, then owns `descriptor`.
    void reset(int descriptor = -1);
    // Closes now; the result of close(2), or 0 when nothing was owned.
    int close();

private:
    int m_descriptor;
};

} // namespace tolm
