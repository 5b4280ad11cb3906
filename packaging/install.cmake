# The door directory: the program, the game's data files and a sample configuration, side by
# side, as the door expects to find them. `cmake --install` and the Debian package lay out the
# same tree; the program is always stripped.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/tavoli CACHE PATH "The door directory" FORCE)
endif()

# Before anything is written: the door directory, or the nearest folder above it that exists,
# must be a directory the installing user may write to.
install(CODE [[
  set(tavoli_door "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(tavoli_dir "${tavoli_door}")
  while(NOT EXISTS "${tavoli_dir}")
    get_filename_component(tavoli_dir "${tavoli_dir}" DIRECTORY)
    if(tavoli_dir STREQUAL "")
      set(tavoli_dir .)
    endif()
  endwhile()
  execute_process(COMMAND test -d "${tavoli_dir}" -a -w "${tavoli_dir}"
    RESULT_VARIABLE tavoli_not_writable)
  if(tavoli_not_writable)
    message(FATAL_ERROR "Cannot install the door into ${tavoli_door}: ${tavoli_dir} is not a "
      "directory you may write to. Give another --prefix, or install as a user who may write "
      "there. Nothing was installed.")
  endif()
]])
install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP TRUE)\nendif()")
install(TARGETS tavoli RUNTIME DESTINATION .)
file(GLOB TAVOLI_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
install(FILES ${TAVOLI_DATA_FILES} DESTINATION .)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/TAVOLI.CFG.sample DESTINATION .)
# The manual page, when there is one; the glob makes the build notice it when it appears.
file(GLOB TAVOLI_MAN_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/tavoli.6)
if(TAVOLI_MAN_PAGE)
  install(FILES ${TAVOLI_MAN_PAGE} DESTINATION share/man/man6)
endif()

set(TAVOLI_MAINTAINER "Tavolian Trivia maintainers <tavoli@localhost>"
  CACHE STRING "The Debian package's maintainer")
set(CPACK_PACKAGE_NAME tavoli)
set(CPACK_PACKAGE_VENDOR "Tavolian Trivia")
set(CPACK_PACKAGE_CONTACT "${TAVOLI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tavolian Trivia, a multiple-choice trivia door for BBSes")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A BBS door: a multiple-choice trivia game with three question sets and a top-ten table. "
  "The BBS starts it for one caller with a drop file; it plays on the caller's pty, socket "
  "or serial line. Installed as a ready door directory in /opt/tavoli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/tavoli)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVOLI_MAINTAINER}")
find_program(TAVOLI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TAVOLI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6, libtinfo6")
endif()
set(CPACK_GENERATOR DEB)
include(CPack)
