/*
 * Follows both ends of a pipe through move, close and release to check who owns each descriptor.
 */
#include "TolmCore/FileDescriptor.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using tolm::FileDescriptor;

TEST(FileDescriptorTest, ClosesOnceAndHandsOverOnMove) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    FileDescriptor reading(pipeEnds[0]);
    FileDescriptor writing(pipeEnds[1]);
    FileDescriptor moved(std::move(reading));
    EXPECT_FALSE(reading.valid());
    EXPECT_EQ(moved.get(), pipeEnds[0]);
    EXPECT_EQ(writing.close(), 0);
    EXPECT_EQ(writing.close(), 0); // nothing left to close
    char byte = 0;
    EXPECT_EQ(::read(moved.get(), &byte, 1), 0); // the writer is gone
    // Ownership passes to the test here, so the plain close below succeeds only if moved left the
    // descriptor open.
    const int kept = moved.release();
    EXPECT_FALSE(moved.valid());
    EXPECT_EQ(::close(kept), 0);
}

} // namespace
