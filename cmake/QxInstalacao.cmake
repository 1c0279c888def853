# Where the installed files go, the build number and the version the program shows. Included before the
# targets: each folder puts its install() rules next to its targets, and the package (QxPacote.cmake)
# takes every file installed.
#
#   QX_BUILD  the build number, the fourth part of the version and the package's revision; by default the
#             number of commits of the clone when the build was configured (0 outside a clone).

# A Debian program lives under /usr (so /etc for its settings and lib/<multiarch> for its libraries).
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Installation prefix" FORCE)
endif()
include(GNUInstallDirs)

set(QX_BUILD "" CACHE STRING "Build number (fourth part of the version, package revision); empty: commits")
set(QX_NUMERO_BUILD "${QX_BUILD}")
if(QX_NUMERO_BUILD STREQUAL "")
  set(QX_NUMERO_BUILD 0)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE qx_contagem OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE qx_git_status ERROR_QUIET)
    if(qx_git_status EQUAL 0 AND qx_contagem MATCHES "^[0-9]+$")
      set(QX_NUMERO_BUILD ${qx_contagem})
    endif()
  endif()
endif()
if(NOT QX_NUMERO_BUILD MATCHES "^[0-9]+$")
  message(FATAL_ERROR "QX_BUILD must be a number, not '${QX_BUILD}'")
endif()

set(qx_patch "${PROJECT_VERSION_PATCH}")
if("${qx_patch}" STREQUAL "")
  set(qx_patch 0)
endif()
set(QX_VERSAO_PROGRAMA "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${qx_patch}.${QX_NUMERO_BUILD}")

# The station's Balanca.ini when none sits beside the program (see app/inicializacao.h): the host's own
# settings live under /etc whatever the prefix.
set(QX_DIRETORIO_CONFIG /etc/qxbalanca CACHE PATH "Folder of the installed station's Balanca.ini")
# Private libraries of the package (the simulating scale library), under the prefix.
set(QX_DIRETORIO_BIBLIOTECAS "${CMAKE_INSTALL_LIBDIR}/qxbalanca")

# Every target the package carries, so that `cmake --build build --target pacote` builds exactly what
# `cpack -G DEB` takes. A program of the package calls qx_instala_programa(TARGET) next to its target.
function(qx_instala_programa alvo)
  install(TARGETS ${alvo} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY QX_ALVOS_PACOTE ${alvo})
endfunction()
