# The vocabulary tables are generated from syntax/vocabulary/*.tsv by the vocabgen tool
# (syntax/gen/vocabgen.cc, a .cc file so that the engine's glob leaves it out).
add_executable(vocabgen ${CMAKE_CURRENT_LIST_DIR}/gen/vocabgen.cc)

set(ORVELA_VOCAB_DIR ${CMAKE_CURRENT_LIST_DIR}/vocabulary)
set(ORVELA_VOCAB_OUT ${CMAKE_BINARY_DIR}/generated/syntax)
set(ORVELA_VOCAB_HEADER ${CMAKE_SOURCE_DIR}/include/orvela/opcodes.h)
file(MAKE_DIRECTORY ${ORVELA_VOCAB_OUT})
file(GLOB ORVELA_VOCAB_TSV CONFIGURE_DEPENDS ${ORVELA_VOCAB_DIR}/*.tsv)

# Units that define COMMAND_ functions list their opcode names in a *.commands file of their
# folder; every opcode not listed gets the generated not-implemented command.
set(ORVELA_VOCAB_LISTS)
foreach(dir IN LISTS ORVELA_ENGINE_DIRS)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.commands)
  list(APPEND ORVELA_VOCAB_LISTS ${found})
endforeach()

add_custom_command(
  OUTPUT ${ORVELA_VOCAB_OUT}/vocab_tables.cpp ${ORVELA_VOCAB_OUT}/vocab_commands.cpp
         ${ORVELA_VOCAB_OUT}/vocab_commands.h
  COMMAND vocabgen tables ${ORVELA_VOCAB_DIR} ${ORVELA_VOCAB_OUT} ${ORVELA_VOCAB_HEADER} ${ORVELA_VOCAB_LISTS}
  DEPENDS vocabgen ${ORVELA_VOCAB_TSV} ${ORVELA_VOCAB_LISTS} ${ORVELA_VOCAB_HEADER}
  COMMENT "Generating the vocabulary tables"
  VERBATIM)
list(APPEND ORVELA_ENGINE_SOURCES ${ORVELA_VOCAB_OUT}/vocab_tables.cpp ${ORVELA_VOCAB_OUT}/vocab_commands.cpp
     ${ORVELA_VOCAB_OUT}/vocab_commands.h)

# Rewrites the checked-in include/orvela/opcodes.h after the tables changed.
add_custom_target(vocab_headers
  COMMAND vocabgen header ${ORVELA_VOCAB_DIR} ${ORVELA_VOCAB_HEADER}
  DEPENDS vocabgen ${ORVELA_VOCAB_TSV}
  COMMENT "Writing include/orvela/opcodes.h"
  VERBATIM)
