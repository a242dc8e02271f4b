# The layers of the program, each a library that sees only its own folder and
# the folders of the layers below it. A target's include path is a folder of
# its own under the build tree holding links to exactly those folders, so an
# include of a header from a layer above, or from a layer not linked, names
# no file and fails to compile.
#
#   platform/base     texts, attribute bits, the program's end
#   platform/io       whole reads and writes, owned descriptors
#   platform/dos      DOS services over POSIX                -> io, base
#   platform/console  video memory, keys, terminal, headless -> io, base
#   toolkit           text-mode components                   -> console, base
#   ui                the program's conventions              -> toolkit
#   program           the program-wide record                -> dos, toolkit, the records
#   config, help      subsystems                             -> program, ui
#   describe          subsystem                              -> config
#   app               start-up, main loop, exit              -> every subsystem
set(QUELT_SEES_base platform/base)
set(QUELT_SEES_io platform/io)
set(QUELT_SEES_dos ${QUELT_SEES_base} ${QUELT_SEES_io} platform/dos)
set(QUELT_SEES_console ${QUELT_SEES_base} ${QUELT_SEES_io} platform/console)
set(QUELT_SEES_toolkit ${QUELT_SEES_console} toolkit)
set(QUELT_SEES_ui ${QUELT_SEES_toolkit} ui)
set(QUELT_SEES_program ${QUELT_SEES_toolkit} platform/dos config/records describe/records program)
set(QUELT_SEES_config platform/base platform/io platform/dos platform/console toolkit ui program config describe/records)
set(QUELT_SEES_help platform/base platform/io platform/dos platform/console toolkit ui program config/records describe/records help)
set(QUELT_SEES_describe platform/base platform/io platform/dos platform/console toolkit ui program config describe)
set(QUELT_SEES_app platform/base platform/io platform/dos platform/console toolkit ui program config describe help app)

# quelt_layer_view(TARGET LAYER [EXTRA_ROOT_LINKS name=dir ...]): TARGET's
# include path shows what LAYER sees; each name=dir adds a link "name" to dir
# (the archiver's own folder, a test tree).
function(quelt_layer_view target layer)
  set(view ${CMAKE_BINARY_DIR}/layer-views/${target})
  set(links)
  foreach(folder ${QUELT_SEES_${layer}})
    list(APPEND links ${folder}=${CMAKE_SOURCE_DIR}/src/${folder})
  endforeach()
  list(APPEND links ${ARGN})
  # Made afresh only when it differs from what is there: a configure run
  # while something builds or runs in the tree must not take a header away
  # from under it, even for a moment.
  string(REPLACE ";" "\n" wanted "${links}")
  set(record ${view}.links)
  set(had "")
  if(EXISTS ${record})
    file(READ ${record} had)
  endif()
  if(NOT had STREQUAL wanted OR NOT IS_DIRECTORY ${view})
    file(REMOVE_RECURSE ${view})
    foreach(link ${links})
      string(REPLACE "=" ";" pair ${link})
      list(GET pair 0 name)
      list(GET pair 1 dir)
      get_filename_component(parent ${view}/${name} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${dir} ${view}/${name} SYMBOLIC)
    endforeach()
    file(WRITE ${record} "${wanted}")
  endif()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# quelt_layer(NAME LAYER SOURCES... [LINKS libs...]): the library of one layer.
function(quelt_layer name layer)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  if(L_SOURCES)
    add_library(${name} STATIC ${L_SOURCES})
    target_link_libraries(${name} PUBLIC ${L_LINKS})
    quelt_layer_view(${name} ${layer})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LINKS})
  endif()
endfunction()

# Tests that the views hold: a toolkit file that includes a header of the ui
# layer above it, or of the DOS layer it does not link, must fail to compile,
# while one that includes the console below it compiles. Each probe is built
# on its own by the test, never as part of the build.
function(quelt_layer_checks)
  set(probes ${CMAKE_BINARY_DIR}/layer-probes)
  file(WRITE ${probes}/toolkit_sees_console.cpp "#include \"platform/console/console.h\"\n#include \"toolkit/window.h\"\n")
  file(WRITE ${probes}/toolkit_includes_ui.cpp "#include \"ui/attributes.h\"\n")
  file(WRITE ${probes}/toolkit_includes_dos.cpp "#include \"platform/dos/dos.h\"\n")
  file(WRITE ${probes}/console_includes_toolkit.cpp "#include \"toolkit/window.h\"\n")
  foreach(probe toolkit_sees_console:toolkit toolkit_includes_ui:toolkit toolkit_includes_dos:toolkit
                console_includes_toolkit:console)
    string(REPLACE ":" ";" probe_fields ${probe})
    list(GET probe_fields 0 name)
    list(GET probe_fields 1 layer)
    add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL ${probes}/${name}.cpp)
    target_link_libraries(layer_probe_${name} PRIVATE quelt_${layer})
    quelt_layer_view(layer_probe_${name} ${layer})
    add_test(NAME layers.${name}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_${name})
    # It builds in the tree the other tests run their programs from, so it
    # runs alone.
    set_tests_properties(layers.${name} PROPERTIES RUN_SERIAL TRUE)
    if(NOT name MATCHES "_sees_")
      # Failing is not enough: it must fail because the header is out of view.
      set_tests_properties(layers.${name} PROPERTIES PASS_REGULAR_EXPRESSION "fatal error: [^ ]+: No such file or directory")
    endif()
  endforeach()
endfunction()
