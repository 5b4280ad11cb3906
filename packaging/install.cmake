# The installed door follows the Debian games layout under any prefix: the program in games/,
# the shipped question and screen files with a sample configuration in share/games/tavoli
# (read-only, the same for every board), the manual page in section 6, the documentation in
# share/doc/tavoli. A door directory, where the door plays and keeps its scores, belongs to
# the sysop: `tavoli --setup DIR` fills it from the shipped files, and neither `cmake --install`
# nor the package ever writes into one. The program is always stripped.

set(TAVOLI_INSTALL_BINDIR games CACHE STRING "Where the program goes, below the prefix")
set(TAVOLI_INSTALL_DATADIR share/games/tavoli CACHE STRING
  "Where the shipped data files and the sample configuration go, below the prefix")
set(TAVOLI_INSTALL_MANDIR share/man CACHE STRING "The manual pages, below the prefix")
set(TAVOLI_INSTALL_DOCDIR share/doc/tavoli CACHE STRING "The documentation, below the prefix")

# The program finds the shipped files from where it is installed, so the same build works for
# any prefix given at install time, in a staging root and in the package.
file(RELATIVE_PATH TAVOLI_DATA_FROM_PROGRAM /prefix/${TAVOLI_INSTALL_BINDIR}
  /prefix/${TAVOLI_INSTALL_DATADIR})
file(RELATIVE_PATH TAVOLI_DOC_FROM_PROGRAM /prefix/${TAVOLI_INSTALL_BINDIR}
  /prefix/${TAVOLI_INSTALL_DOCDIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/door/door_setup.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TAVOLI_DATA_FROM_PROGRAM="${TAVOLI_DATA_FROM_PROGRAM}"
  TAVOLI_DOC_FROM_PROGRAM="${TAVOLI_DOC_FROM_PROGRAM}")

# Compressed as Debian wants them, without names or dates inside, so every build is the same.
find_program(TAVOLI_GZIP gzip REQUIRED)
set(TAVOLI_COMPRESSED)
function(tavoli_compress source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${TAVOLI_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND TAVOLI_COMPRESSED ${output})
  set(TAVOLI_COMPRESSED ${TAVOLI_COMPRESSED} PARENT_SCOPE)
endfunction()
set(TAVOLI_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${TAVOLI_PACKAGING_OUT})
tavoli_compress(${CMAKE_SOURCE_DIR}/docs/tavoli.6 ${TAVOLI_PACKAGING_OUT}/tavoli.6.gz)
tavoli_compress(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${TAVOLI_PACKAGING_OUT}/changelog.gz)
tavoli_compress(${CMAKE_CURRENT_LIST_DIR}/debian/changelog
  ${TAVOLI_PACKAGING_OUT}/changelog.Debian.gz)
add_custom_target(tavoli_compressed_docs ALL DEPENDS ${TAVOLI_COMPRESSED})

# Before anything is written: the prefix, or the nearest folder above it that exists, must be a
# directory the installing user may write to.
install(CODE [[
  set(tavoli_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(tavoli_dir "${tavoli_prefix}")
  while(NOT EXISTS "${tavoli_dir}")
    get_filename_component(tavoli_dir "${tavoli_dir}" DIRECTORY)
    if(tavoli_dir STREQUAL "")
      set(tavoli_dir .)
    endif()
  endwhile()
  execute_process(COMMAND test -d "${tavoli_dir}" -a -w "${tavoli_dir}"
    RESULT_VARIABLE tavoli_not_writable)
  if(tavoli_not_writable)
    message(FATAL_ERROR "Cannot install Tavolian Trivia into ${tavoli_prefix}: ${tavoli_dir} is "
      "not a directory you may write to. Give another --prefix, or install as a user who may "
      "write there. Nothing was installed.")
  endif()
]])
install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP TRUE)\nendif()")
install(TARGETS tavoli RUNTIME DESTINATION ${TAVOLI_INSTALL_BINDIR})
file(GLOB TAVOLI_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
install(FILES ${TAVOLI_DATA_FILES} ${CMAKE_CURRENT_LIST_DIR}/TAVOLI.CFG.sample
  DESTINATION ${TAVOLI_INSTALL_DATADIR})
install(FILES ${TAVOLI_PACKAGING_OUT}/tavoli.6.gz DESTINATION ${TAVOLI_INSTALL_MANDIR}/man6)
file(GLOB TAVOLI_DOC_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${TAVOLI_DOC_PAGES}
  ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
  ${TAVOLI_PACKAGING_OUT}/changelog.gz ${TAVOLI_PACKAGING_OUT}/changelog.Debian.gz
  DESTINATION ${TAVOLI_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/example/QUEST1.DAT
  DESTINATION ${TAVOLI_INSTALL_DOCDIR}/examples)

set(TAVOLI_DEBIAN_MAINTAINER
  "Tavolian Trivia maintainers <maintainers@users.noreply.c-seed-b74dcf6c.example>"
  CACHE STRING "The Debian package's maintainer")
set(CPACK_PACKAGE_NAME tavoli)
set(CPACK_PACKAGE_VENDOR "Tavolian Trivia")
set(CPACK_PACKAGE_CONTACT "${TAVOLI_DEBIAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multiple-choice trivia door for bulletin-board systems")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tavolian Trivia is a BBS door: a multiple-choice trivia game with three\n"
  "question sets and a top-ten table, for Synchronet, ENiGMA½, WWIV, Mystic\n"
  "and any BBS that starts a door with a drop file. It plays on the caller's\n"
  "pty, socket or serial line and writes the caller's time back into the\n"
  "drop file.\n"
  "\n"
  "The program is /usr/games/tavoli; the shipped question and screen files\n"
  "are in /usr/share/games/tavoli. `tavoli --setup DIR` makes a door\n"
  "directory for the board from them; upgrading or removing the package\n"
  "leaves every door directory, its questions and its scores alone.\n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVOLI_DEBIAN_MAINTAINER}")
find_program(TAVOLI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TAVOLI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  if(TAVOLI_OPTIMISED)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libncursesw6, libtinfo6")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libncursesw6, libtinfo6, libstdc++6, libgcc-s1")
  endif()
endif()
set(CPACK_GENERATOR DEB)
include(CPack)
