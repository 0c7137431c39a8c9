# Stands in for the browser tests when their runtime is missing: skipped outside CI, a failure in CI.
if(DEFINED ENV{CI})
  message(FATAL_ERROR "screen tests: ${REASON} is not installed, and CI must run them (scripts/install-deps.sh installs it)")
endif()
# CTest counts the test as skipped by this line (SKIP_REGULAR_EXPRESSION).
message("screen tests: SKIPPED: ${REASON} is not installed (scripts/install-deps.sh installs it)")
