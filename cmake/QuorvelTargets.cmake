# Helpers that give every layer and program the same shape.

# Marks `target` as code of the layer folder `folder` (relative to the checkout, such as
# `chooser` or `tools/fixtures`): the layer check lets the folder include from the folders
# of the layer targets that its targets link (cmake/QuorvelLayers.cmake).
function(quorvel_layer target folder)
  set_target_properties(${target} PROPERTIES QUORVEL_LAYER ${folder})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_LAYER_TARGETS ${target})
endfunction()

# A layer's library from the sources of its folders, the first of which is its layer; a
# program's entry point (*_main.cpp) stays out of it.
function(quorvel_library name)
  set(sources)
  foreach(folder IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  list(GET ARGN 0 layer)
  quorvel_layer(${name} ${layer})
endfunction()

# A program that users run: it lands in the programs' folder, and belongs to the layer of
# the folder that makes it.
function(quorvel_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_BIN_DIR})
  file(RELATIVE_PATH layer ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  quorvel_layer(${name} ${layer})
endfunction()
