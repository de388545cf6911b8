# Fails when a source file includes a header of a layer above its own, or when code
# outside platform/ includes an operating-system header.
#   cmake -DSOURCE_DIR=<checkout> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

# What each folder may include from, besides itself and the standard library.
set(allowed_platform "")
set(allowed_basics "platform")
set(allowed_storage "basics;platform")
set(allowed_shell "storage;basics;platform")
set(allowed_conversion "storage;basics;platform")
set(allowed_recovery "storage;basics;platform")
set(allowed_session "conversion;recovery;shell;storage;basics;platform")
set(allowed_chooser "shell;storage;basics;platform")
set(allowed_dialogs "session;chooser;conversion;recovery;shell;storage;basics;platform")
set(allowed_programs "dialogs;session;chooser;conversion;recovery;shell;storage;basics;platform")
set(allowed_launcher "platform")
set(allowed_tools "dialogs;session;chooser;conversion;recovery;shell;storage;basics;platform")
# The fuzz seeds are made by the fixture builders of tools/.
set(allowed_fuzz "tools;conversion;recovery;shell;storage;basics;platform")
set(layers platform basics storage shell conversion recovery session chooser dialogs programs launcher tools fuzz)
# Folders of windows, the only ones that may include Qt.
set(qt_layers chooser dialogs programs tools)

# Headers of the operating system; only platform/ may include them.
set(system_headers "(unistd|fcntl|dirent|poll|spawn|signal|pthread|termios|dlfcn|pwd|grp|windows|shellapi|shlobj|bcrypt)\\.h|sys/|linux/")

set(problems "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  set(may "${layer};${allowed_${layer}}")
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^/\"]+)/[^\"]*\"")
        set(target ${CMAKE_MATCH_1})
        if(target IN_LIST layers AND NOT target IN_LIST may)
          string(APPEND problems "  ${shown}: ${line} (${layer}/ may not use ${target}/)\n")
        endif()
        if(line MATCHES "platform/testing/" AND NOT shown MATCHES "^platform/testing/")
          string(APPEND problems "  ${shown}: ${line} (the fault plan is for tests only)\n")
        endif()
      elseif(NOT layer STREQUAL "platform" AND line MATCHES "#[ \t]*include[ \t]*<(${system_headers})")
        string(APPEND problems "  ${shown}: ${line} (only platform/ talks to the operating system)\n")
      elseif(NOT layer IN_LIST qt_layers AND line MATCHES "#[ \t]*include[ \t]*<Q[A-Za-z]")
        string(APPEND problems "  ${shown}: ${line} (Qt belongs to the windows)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes that break the layers:\n${problems}")
endif()
