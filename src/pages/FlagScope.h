#pragma once

namespace zr4 {

// Sets a page's flag for a scope and gives it back its value however the scope is left, so
// that an error box on the way out leaves no handler of the page switched off.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = previous_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
    bool previous_;
};

} // namespace zr4
