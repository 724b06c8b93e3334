# The executor's hot paths call the engine's exported functions within their own units; those
# calls may be bound and inlined locally (nothing interposes the engine's own symbols).
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/execute.cpp ${CMAKE_CURRENT_LIST_DIR}/eval.cpp ${CMAKE_CURRENT_LIST_DIR}/convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options.cpp ${CMAKE_CURRENT_LIST_DIR}/memory.cpp ${CMAKE_CURRENT_LIST_DIR}/arith.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fastnum.cpp
  ${CMAKE_SOURCE_DIR}/commands/assign.cpp ${CMAKE_SOURCE_DIR}/commands/operators.cpp
  ${CMAKE_SOURCE_DIR}/commands/print.cpp
  PROPERTIES COMPILE_OPTIONS "-fno-semantic-interposition")
