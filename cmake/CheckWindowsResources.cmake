# Reads the version resource and the manifest back out of a built Windows program, as
# Explorer's file properties and Windows's loader see them, and fails unless they hold
# what the build put there.
#   cmake -DEXE=<program.exe> -DWRESTOOL=<wrestool> -DVERSION=6.4.0 -DDESCRIPTION=<text>
#         -P CheckWindowsResources.cmake
cmake_minimum_required(VERSION 3.25)

get_filename_component(program ${EXE} NAME_WE)

function(extract type out)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/resources-of-${program}-${type}.bin)
  execute_process(COMMAND ${WRESTOOL} -x --raw --type=${type} ${EXE} OUTPUT_FILE ${file}
                  RESULT_VARIABLE status)
  file(SIZE ${file} size)
  if(NOT status EQUAL 0 OR size EQUAL 0)
    message(FATAL_ERROR "${EXE}: no resource of type ${type}")
  endif()
  file(READ ${file} hex HEX)
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

# The UTF-16LE spelling of an ASCII text, in hexadecimal.
function(utf16_hex text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

function(expect hex what text)
  string(FIND "${hex}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${EXE}: ${what} is missing")
  endif()
endfunction()

extract(16 version)
# The fixed part: its signature and layout version, then the file and the product version
# as two 32-bit words each (major.minor, patch.0), little-endian.
string(REPLACE "." ";" parts ${VERSION})
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
function(word16 value out)
  math(EXPR low "${value} & 255" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR high "(${value} >> 8) & 255" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" low ${low})
  string(REGEX REPLACE "^0x" "" high ${high})
  foreach(byte IN ITEMS low high)
    string(LENGTH ${${byte}} length)
    if(length EQUAL 1)
      set(${byte} 0${${byte}})
    endif()
  endforeach()
  set(${out} ${low}${high} PARENT_SCOPE)
endfunction()
word16(${major} major)
word16(${minor} minor)
word16(${patch} patch)
set(numbers ${minor}${major}0000${patch})
expect("${version}" "the fixed version ${VERSION}" "bd04effe00000100${numbers}${numbers}")
foreach(text IN ITEMS ${VERSION} "${DESCRIPTION}" "Quorvel Tools" "Varnholt Project"
                      "Copyright (C) 2026 Varnholt Project")
  utf16_hex("${text}" hex)
  expect("${version}" "the text \"${text}\"" ${hex})
endforeach()

extract(24 manifest)
foreach(text IN ITEMS "level=\"asInvoker\"" "PerMonitorV2"
                      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")
  string(HEX "${text}" hex)
  expect("${manifest}" "the manifest's ${text}" ${hex})
endforeach()
message(STATUS "${EXE}: version ${VERSION}, \"${DESCRIPTION}\", manifest as built")
