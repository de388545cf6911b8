# Installing: salvane and vermuta with their language libraries in one folder, where they
# find them beside their own executable, with links to them from the commands' folder;
# the manual pages, the desktop entries and the icons where desktops look for them.
# The install folders are taken relative to the prefix.
include(GNUInstallDirs)
set(QUORVEL_INSTALL_PROGRAMDIR "lib/quorvel" CACHE STRING
    "Folder of salvane, vermuta and their language libraries, relative to the prefix")

# A link <bindir>/<name> to <programdir>/<name>, relative, so that the installed tree can
# move as a whole.
function(quorvel_install_command_link name)
  install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(RELATIVE_PATH target \"/${CMAKE_INSTALL_BINDIR}\" \"/${QUORVEL_INSTALL_PROGRAMDIR}/${name}\")
    file(MAKE_DIRECTORY \"\${root}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${root}/${CMAKE_INSTALL_BINDIR}/${name}\")
    file(CREATE_LINK \"\${target}\" \"\${root}/${CMAKE_INSTALL_BINDIR}/${name}\" SYMBOLIC)
    message(STATUS \"Installing: \${root}/${CMAKE_INSTALL_BINDIR}/${name} -> \${target}\")
  ")
endfunction()

# Installs the desktop entry made from `template`, whose @exec@ becomes the full path of
# the command <bindir>/<command>, known only when installing (`cmake --install --prefix`
# may choose another prefix).
function(quorvel_install_desktop_entry template command)
  get_filename_component(entry ${template} NAME_WLE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${entry})
  install(CODE "
    set(program \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${command}\")
    # Quoted as an Exec argument, then escaped as a desktop-entry string.
    foreach(special \"\\\\\" \"\\\"\" \"`\" \"$\")
      string(REPLACE \"\${special}\" \"\\\\\${special}\" program \"\${program}\")
    endforeach()
    string(REPLACE \"\\\\\" \"\\\\\\\\\" program \"\${program}\")
    set(exec \"\\\"\${program}\\\"\")
    configure_file(\"${template}\" \"${output}\" @ONLY)
  ")
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endfunction()

function(quorvel_install_icon svg)
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endfunction()
