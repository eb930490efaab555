#pragma once

// A full disk without root and without a special file system: while a FileSizeLimit lives, no
// file of this process may grow beyond the given size (RLIMIT_FSIZE), so a write past it fails
// with EFBIG the way a write to a full disk fails with ENOSPC. SIGXFSZ has its default action
// meanwhile, as in a program started under "ulimit -f": a writer that lets the signal through
// ends the test program, so the program's own writers must turn the limit into a failed write.
// Both are put back when it ends, so the tests after it are not affected.

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace zr4::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        EXPECT_EQ(::sigaction(SIGXFSZ, &byDefault, &oldAction_), 0);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    struct sigaction oldAction_ {};
};

} // namespace zr4::test
