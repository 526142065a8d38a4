# Run as `cmake -P` by the profile-guided build: builds both programs with
# counting instrumentation in TRAINING_DIR, runs the bench of each program
# this processor can run, and leaves the counts in PROFILE_DIR, where the real
# build reads them. Any failure stops the build with the step's output.
#
# Inputs (-D): SOURCE_DIR, TRAINING_DIR, PROFILE_DIR, STAMP, GENERATOR, BUILD_TYPE, CXX,
# CXX_FLAGS, JOBS, RUN_AVX2, TUNE, LTO.

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "profile training: ${what} failed (${result})\n${out}\n${err}")
  endif()
  set(step_output "${out}${err}" PARENT_SCOPE)
endfunction()

# Counts from an earlier run would add up with this one's.
file(REMOVE_RECURSE "${PROFILE_DIR}")
file(REMOVE "${STAMP}")

run_step("configuring the instrumented build"
  "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${TRAINING_DIR}" -G "${GENERATOR}"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  -DKORVANE_PGO=OFF "-DKORVANE_PROFILE_TRAINING=${PROFILE_DIR}" -DKORVANE_TESTS=OFF -DKORVANE_BENCHMARKS=OFF
  "-DKORVANE_TUNE=${TUNE}" "-DKORVANE_LTO=${LTO}")
run_step("building the instrumented programs"
  "${CMAKE_COMMAND}" --build "${TRAINING_DIR}" --parallel ${JOBS} --target korvane-avx2 korvane-generic)

set(programs korvane-generic)
if(RUN_AVX2)
  list(APPEND programs korvane-avx2)
endif()
foreach(program ${programs})
  run_step("${program} bench" "${TRAINING_DIR}/${program}" bench)
  if(NOT step_output MATCHES "Bench : [0-9]+ nodes")
    message(FATAL_ERROR "profile training: ${program} bench printed no node total\n${step_output}")
  endif()
endforeach()

file(TOUCH "${STAMP}")
