# The layers as the targets state them, for the layer check (cmake/CheckLayers.cmake).
# Each library and program of a layer folder carries its folder (quorvel_layer, in
# QuorvelTargets.cmake). Once every target is made, quorvel_write_layers writes a file
# that gives, for each folder with a target in this build, the folders it may include from
# and the other libraries (Qt, libxcb...) it links; nowhere else are they written down.

# The layer folders and the other libraries that `target` links: its own links, then,
# through every target of this project among them, that target's public links, and so on.
# Libraries from elsewhere (Qt6::Widgets, PkgConfig::XCB) end the walk. Generator
# expressions are left out: their value is known only when the build is generated (Qt puts
# its resources' objects behind one), and what lies behind them is not the layers'.
function(quorvel_layer_links target out_folders out_libraries)
  get_target_property(todo ${target} LINK_LIBRARIES)
  if(NOT todo)
    set(todo "")
  endif()
  set(seen "")
  set(folders "")
  set(libraries "")
  while(todo)
    list(POP_FRONT todo item)
    # Marks of the folder a link was made from, and generator expressions, among them the
    # links that bring no headers along (a static library's private links, $<LINK_ONLY:>).
    if(item MATCHES "^::@" OR item MATCHES "^\\$<" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      get_target_property(imported ${item} IMPORTED)
      if(NOT imported)
        # A target of this project: a layer's, or a part of one (the objects of Qt's
        # resources of the dialogs); its public links are the linker's too.
        get_target_property(folder ${item} QUORVEL_LAYER)
        if(folder)
          list(APPEND folders ${folder})
        endif()
        get_target_property(public ${item} INTERFACE_LINK_LIBRARIES)
        if(public)
          list(APPEND todo ${public})
        endif()
        continue()
      endif()
    endif()
    list(APPEND libraries ${item})
  endwhile()
  set(${out_folders} ${folders} PARENT_SCOPE)
  set(${out_libraries} ${libraries} PARENT_SCOPE)
endfunction()

# Writes the layers of this build to `file`, a CMake script that CheckLayers.cmake reads.
function(quorvel_write_layers file)
  get_property(targets GLOBAL PROPERTY QUORVEL_LAYER_TARGETS)
  set(layers "")
  set(compiled "")
  foreach(target IN LISTS targets)
    get_target_property(layer ${target} QUORVEL_LAYER)
    list(APPEND layers ${layer})
    quorvel_layer_links(${target} folders libraries)
    list(APPEND folders_${layer} ${folders})
    list(APPEND libraries_${layer} ${libraries})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
        list(APPEND compiled ${source})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES layers)

  string(CONCAT text
    "# The layers of this build, as its targets link them; written by\n"
    "# cmake/QuorvelLayers.cmake when the build is configured, read by\n"
    "# cmake/CheckLayers.cmake. Change the targets' links, not this file.\n"
    "#   layers: every folder that holds a layer target of this build;\n"
    "#   allowed_<folder>: the folders it may include from besides itself (those of the\n"
    "#     layer targets its targets link, directly or through their public links);\n"
    "#   libraries_<folder>: the other libraries its targets so link;\n"
    "#   unbuilt_sources: sources in those folders that no target of this build compiles\n"
    "#     (another system's, or a part left out here); the build that compiles them\n"
    "#     checks them.\n"
    "set(layers \"${layers}\")\n")
  set(unbuilt "")
  foreach(layer IN LISTS layers)
    # In the order of `layers`, without the folder itself.
    set(allowed "")
    foreach(other IN LISTS layers)
      if(NOT other STREQUAL layer AND other IN_LIST folders_${layer})
        list(APPEND allowed ${other})
      endif()
    endforeach()
    set(libraries ${libraries_${layer}})
    list(REMOVE_DUPLICATES libraries)
    string(APPEND text "set(allowed_${layer} \"${allowed}\")\n"
                       "set(libraries_${layer} \"${libraries}\")\n")
    file(GLOB_RECURSE found ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
    foreach(source IN LISTS found)
      if(NOT source IN_LIST compiled)
        file(RELATIVE_PATH source ${CMAKE_SOURCE_DIR} ${source})
        list(APPEND unbuilt ${source})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES unbuilt)
  list(SORT unbuilt)
  string(APPEND text "set(unbuilt_sources \"${unbuilt}\")\n")
  file(WRITE ${file} "${text}")
endfunction()
