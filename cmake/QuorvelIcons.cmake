# The programs' icons are drawn as SVG and rendered at build time to the sizes that title
# bars, task bars and file managers show, so that no program needs an SVG renderer of its
# own (Qt's is not part of the Windows build).
find_program(QUORVEL_RSVG_CONVERT rsvg-convert REQUIRED)
set(QUORVEL_ICON_SIZES 16 24 32 48 64 128 256)

# Renders <svg> as <folder>/<name>-<size>.png for every size; the files go to <out-var>.
function(quorvel_render_icon svg folder out)
  get_filename_component(name ${svg} NAME_WE)
  set(pngs)
  foreach(size IN LISTS QUORVEL_ICON_SIZES)
    set(png ${folder}/${name}-${size}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND ${QUORVEL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
                       DEPENDS ${svg}
                       COMMENT "Rendering ${name}-${size}.png" VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(${out} ${pngs} PARENT_SCOPE)
endfunction()

# Gives a Windows program <target> the icon drawn in <svg>: its resource script <rc> names
# it as IDI_ICON1, the name under which Qt's windows also take it as their default icon.
function(quorvel_windows_program_icon target rc svg)
  find_program(QUORVEL_ICOTOOL icotool REQUIRED)
  get_filename_component(name ${svg} NAME_WE)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/icons)
  quorvel_render_icon(${svg} ${folder} pngs)
  # The largest size stays PNG inside the .ico, as Windows expects it.
  list(POP_BACK pngs largest)
  set(ico ${folder}/${name}.ico)
  add_custom_command(OUTPUT ${ico}
                     COMMAND ${QUORVEL_ICOTOOL} -c -o ${ico} ${pngs} -r ${largest}
                     DEPENDS ${pngs} ${largest}
                     COMMENT "Packing ${name}.ico" VERBATIM)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
  target_include_directories(${target} PRIVATE ${folder})
endfunction()
