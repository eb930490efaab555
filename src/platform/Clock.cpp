/*
 * Serves one millisecond clock for the program: a steady timer started at static initialisation,
 * or whatever clock SetClock last installed.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace zr4 {

namespace {
class SteadyClock : public Clock {
  public:
    SteadyClock() { timer_.start(); }
    std::int64_t Ms() override { return timer_.elapsed(); }
    void Sleep(std::int64_t ms) override {
        // A zero or negative wait returns at once and never reaches msleep's unsigned argument.
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    }

  private:
    QElapsedTimer timer_;
};

SteadyClock g_steady;
Clock* g_clock = nullptr;
} // namespace

Clock& SystemClock() {
    return g_clock ? *g_clock : g_steady;
}
void SetClock(Clock* clock) {
    g_clock = clock;
}

} // namespace zr4
