// The tests' main: every test runs in a host session of its own, so that
// nothing one test's run said or opened is left for the next (a test run
// twice, with --gtest_repeat, sees what it saw the first time).

#include <gtest/gtest.h>

#include <optional>

#include "platform/host.h"

namespace {

class SessionPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    diagnostics_.emplace(orvanex::host::SystemHost());
    session_.emplace(orvanex::host::SystemHost(), *diagnostics_);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    session_.reset();
    diagnostics_.reset();
  }

 private:
  std::optional<orvanex::host::Diagnostics> diagnostics_;
  std::optional<orvanex::host::Session> session_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Outside a test (the suites' own set-up), one session for the whole run.
  orvanex::host::Diagnostics diagnostics(orvanex::host::SystemHost());
  const orvanex::host::Session session(orvanex::host::SystemHost(), diagnostics);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SessionPerTest);
  return RUN_ALL_TESTS();
}
