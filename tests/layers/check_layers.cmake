# Compiles probes with each layer's include path (-fsyntax-only): a header
# of the layer itself or of a layer below must be found, one of a layer
# above must not. Run by CTest (tests/CMakeLists.txt) with CXX, SOURCE, QHULL.
set(core_path -I${SOURCE}/include -I${SOURCE}/src/core -I${QHULL})
set(io_path ${core_path} -I${SOURCE}/src/io)
# layer, header, expected: FOUND or MISSING
set(cases
  "core;KNT_run.h;FOUND"
  "core;KNT_manager.h;MISSING"
  "core;KNT_config.h;MISSING"
  "core;KNT_traj.h;MISSING"
  "core;KNT_report.h;MISSING"
  "io;KNT_traj.h;FOUND"
  "io;KNT_cli.h;MISSING"
  "io;KNT_workers.h;MISSING")

list(LENGTH cases n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 3)
  list(GET cases ${i} layer)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${j} header)
  list(GET cases ${k} expected)
  set(probe "${CMAKE_CURRENT_BINARY_DIR}/layer_probe_${layer}_${header}.cpp")
  file(WRITE "${probe}" "#include \"${header}\"\nint main() { return 0; }\n")
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only ${${layer}_path} "${probe}"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(expected STREQUAL "FOUND" AND NOT rc EQUAL 0)
    message(SEND_ERROR "${layer} cannot include ${header}, a header it may use:\n${err}")
  elseif(expected STREQUAL "MISSING" AND (rc EQUAL 0 OR NOT err MATCHES "No such file"))
    message(SEND_ERROR "${layer} can include ${header}, a header of a layer above it")
  endif()
endforeach()
