# Run by cpack once the package's files are staged, before the package is
# made: every program the package holds has its man page. The pages are left
# out of a build without scdoc, and such a package is refused.

cmake_policy(VERSION 3.25)

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs RELATIVE "${root}/bin" "${root}/bin/*")
if(NOT programs)
  message(FATAL_ERROR "The package holds no program in ${root}/bin")
endif()
foreach(program IN LISTS programs)
  if(NOT EXISTS "${root}/share/man/man1/${program}.1.gz")
    message(FATAL_ERROR "The package has no man page for ${program}: install the Debian "
                        "package 'scdoc', configure the build folder again and rebuild")
  endif()
endforeach()
