# The version resource and the manifest of a Windows program, from the one version the
# build knows (project(... VERSION)).
set(QUORVEL_VENDOR "Varnholt Project")
set(QUORVEL_PRODUCT_NAME "Quorvel Tools")
set(QUORVEL_COPYRIGHT "Copyright (C) 2026 Varnholt Project")

# Gives <target> its version resource, with <description> for its file properties and
# <file> as the name it ships under.
function(quorvel_windows_program_resources target description file)
  set(QUORVEL_FILE_DESCRIPTION ${description})
  set(QUORVEL_FILE_NAME ${file})
  set(QUORVEL_INTERNAL_NAME ${target})
  set(QUORVEL_MANIFEST ${CMAKE_SOURCE_DIR}/cmake/windows/program.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/program-version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${QUORVEL_MANIFEST})
  # For the test that reads them back.
  set_target_properties(${target} PROPERTIES QUORVEL_FILE_DESCRIPTION ${description})
endfunction()
