#pragma once

// A full disk without root and without a special file system: while a FileSizeLimit lives, no
// file of this process may grow beyond the given size (RLIMIT_FSIZE), so a write past it fails
// with EFBIG the way a write to a full disk fails with ENOSPC. SIGXFSZ is ignored meanwhile, so
// that the failure is an error the program sees and not the end of the process. Both are put
// back when it ends, so the tests after it are not affected.

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace zr4::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &oldAction_), 0);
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
