# What `cmake --install` puts under the prefix: the command, both libraries, the public headers,
# the pkg-config file, the manual page, a sample text configuration, the manuals and examples.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/docs.cmake)
set(ORVELA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orvela)

install(TARGETS basic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orvela_engine orvela_shared
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/orvela DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h" PATTERN "*.def")

# The prefix is found from the file's own place, so the file is right for any --prefix given at
# install time and for a staged (DESTDIR) tree.
file(RELATIVE_PATH ORVELA_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/orvela.pc.in ${CMAKE_BINARY_DIR}/orvela.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvela.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${CMAKE_SOURCE_DIR}/docs/basic.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/examples/basic.conf.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/orvela)
# Manuals with generated tables are installed as generated in this build.
file(GLOB ORVELA_MANUALS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
list(REMOVE_ITEM ORVELA_MANUALS ${CMAKE_SOURCE_DIR}/docs/parallel-tables.md) # a developer note
foreach(manual IN LISTS ORVELA_GENERATED_MANUALS)
  get_filename_component(name ${manual} NAME)
  list(REMOVE_ITEM ORVELA_MANUALS ${CMAKE_SOURCE_DIR}/docs/${name})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${ORVELA_MANUALS} ${ORVELA_GENERATED_MANUALS} DESTINATION ${ORVELA_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${ORVELA_DOC_DIR}/examples PATTERN CMakeLists.txt EXCLUDE)
