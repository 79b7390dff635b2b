#pragma once
// Runs the selected tests and turns the outcome into the exit status ctest reads: a failure fails, a run in
// which a test skipped itself counts as skipped (never as passed), and a selection that holds no test fails.
namespace qarnis::testing {

// ctest's SKIP_RETURN_CODE of every test (see qarnis_add_test).
inline constexpr int kSkippedExitCode = 77;

// Call after ::testing::InitGoogleTest.
int RunTestsForCtest();

}  // namespace qarnis::testing
