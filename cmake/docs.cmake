# The manuals with generated sections: docgen fills them from the vocabulary tables and the
# error messages (compiled into it from orvela/errors.def) into the build tree, which is what
# is installed. The test docs.current checks that the committed manual is the generated one;
# the target "docs" rewrites it in the sources.
add_executable(docgen ${CMAKE_SOURCE_DIR}/docs/gen/docgen.cc)
target_include_directories(docgen PRIVATE ${CMAKE_SOURCE_DIR}/include)
set(ORVELA_DOCGEN_INPUTS ${ORVELA_VOCAB_TSV} ${CMAKE_SOURCE_DIR}/examples/embed/host.c)
set(ORVELA_GENERATED_MANUALS)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated/docs)
foreach(manual language embedding)
  set(source ${CMAKE_SOURCE_DIR}/docs/${manual}.md)
  set(generated ${CMAKE_BINARY_DIR}/generated/docs/${manual}.md)
  add_custom_command(OUTPUT ${generated}
                     COMMAND docgen ${ORVELA_VOCAB_DIR} ${source} ${generated}
                     DEPENDS docgen ${source} ${ORVELA_DOCGEN_INPUTS}
                     COMMENT "Generating the tables of docs/${manual}.md" VERBATIM)
  list(APPEND ORVELA_GENERATED_MANUALS ${generated})
  list(APPEND ORVELA_DOCS_REWRITE COMMAND ${CMAKE_COMMAND} -E copy ${generated} ${source})
endforeach()
add_custom_target(orvela_manuals ALL DEPENDS ${ORVELA_GENERATED_MANUALS})
add_custom_target(docs ${ORVELA_DOCS_REWRITE} DEPENDS ${ORVELA_GENERATED_MANUALS}
                  COMMENT "Writing the generated tables into docs/" VERBATIM)
