# The layers of the program, each a library that sees only its own folders and
# the folders of the layers it links, transitively. A target's include path is
# a folder of its own under the build tree holding links to exactly those
# folders, so an include of a header from a layer above, or from a layer not
# linked, names no file and fails to compile.
#
# The one graph is the quelt_layer calls of src/CMakeLists.txt (and the
# archiver's in the top CMakeLists.txt): what a layer sees is derived from the
# layers it links, never written down beside them.

# quelt_layer(NAME LAYER FOLDERS folders... [SOURCES files...] [LINKS targets...]
#             [PRIVATE_LINKS targets...] [SEALED libraries...] [EXTRA name=dir...])
# The library of one layer. FOLDERS are its own folders under src/; LINKS the
# layers (or outside libraries) below it, whose headers it may include;
# PRIVATE_LINKS libraries whose headers only its sources see; SEALED shared
# libraries among them that only the layer's own objects may call
# (quelt_sealed_library); EXTRA folders outside src/ that it owns, by link
# name.
# Every header of the layer is compiled alone against the layer's view
# (quelt_header_units), whether or not a source includes it.
function(quelt_layer name layer)
  cmake_parse_arguments(L "" "" "FOLDERS;SOURCES;LINKS;PRIVATE_LINKS;SEALED;EXTRA" ${ARGN})
  set(sees ${L_FOLDERS})
  get_property(extra GLOBAL PROPERTY QUELT_EXTRA_OF_${layer})
  list(APPEND extra ${L_EXTRA})
  foreach(link ${L_LINKS})
    get_property(below GLOBAL PROPERTY QUELT_LAYER_OF_${link})
    if(below)
      get_property(below_sees GLOBAL PROPERTY QUELT_SEES_${below})
      get_property(below_extra GLOBAL PROPERTY QUELT_EXTRA_OF_${below})
      list(APPEND sees ${below_sees})
      list(APPEND extra ${below_extra})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sees)
  list(SORT sees)
  if(extra)
    list(REMOVE_DUPLICATES extra)
  endif()
  set_property(GLOBAL PROPERTY QUELT_LAYER_OF_${name} ${layer})
  set_property(GLOBAL PROPERTY QUELT_SEES_${layer} ${sees})
  set_property(GLOBAL PROPERTY QUELT_EXTRA_OF_${layer} ${extra})
  set_property(GLOBAL PROPERTY QUELT_FOLDERS_OF_${layer} ${L_FOLDERS})
  set_property(GLOBAL APPEND PROPERTY QUELT_LAYERS ${layer})
  set_property(GLOBAL APPEND PROPERTY QUELT_ALL_FOLDERS ${L_FOLDERS})
  foreach(e ${L_EXTRA})
    string(REPLACE "=" ";" pair ${e})
    list(GET pair 0 extra_name)
    set_property(GLOBAL APPEND PROPERTY QUELT_ALL_FOLDERS ${extra_name})
    list(GET pair 1 extra_dir)
    set_property(GLOBAL PROPERTY QUELT_EXTRA_DIR_${extra_name} ${extra_dir})
  endforeach()

  if(L_SOURCES AND L_SEALED)
    quelt_sealed_library(${name} ${layer} SOURCES ${L_SOURCES} LINKS ${L_LINKS}
                         PRIVATE_LINKS ${L_PRIVATE_LINKS} SEALED ${L_SEALED})
  elseif(L_SOURCES)
    add_library(${name} STATIC ${L_SOURCES})
    target_link_libraries(${name} PUBLIC ${L_LINKS})
    if(L_PRIVATE_LINKS)
      target_link_libraries(${name} PRIVATE ${L_PRIVATE_LINKS})
    endif()
    quelt_layer_view(${name} ${layer})
    quelt_tidy(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LINKS})
  endif()
  set(header_folders)
  foreach(folder ${L_FOLDERS})
    list(APPEND header_folders ${folder}=${CMAKE_SOURCE_DIR}/src/${folder})
  endforeach()
  quelt_header_units(${name} ${layer} ${header_folders} ${L_EXTRA})
endfunction()

# The names the shared library LIBRARY defines (for a linker script such as
# libncursesw.so, "INPUT(libncursesw.so.6 -ltinfo)", those of what it names),
# without the linker's own.
function(quelt_shared_library_names var library)
  execute_process(COMMAND ${CMAKE_NM} -D --defined-only --format=posix ${library} OUTPUT_VARIABLE listing
                  ERROR_QUIET RESULT_VARIABLE failed)
  set(names)
  if(failed)
    file(READ ${library} script)
    if(NOT script MATCHES "INPUT *\\(([^)]*)\\)")
      message(FATAL_ERROR "${library} is neither a shared library nor a linker script naming one")
    endif()
    get_filename_component(dir ${library} DIRECTORY)
    string(REGEX REPLACE "[ \t\n]+" ";" inputs "${CMAKE_MATCH_1}")
    foreach(input ${inputs})
      if(input MATCHES "^-l(.+)$")
        set(input ${dir}/lib${CMAKE_MATCH_1}.so)
      elseif(NOT IS_ABSOLUTE ${input})
        set(input ${dir}/${input})
      endif()
      quelt_shared_library_names(more ${input})
      list(APPEND names ${more})
    endforeach()
  else()
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    foreach(line ${lines})
      # "name@@VERSION type value size".
      if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(@[^ ]*)? [A-Za-z] ")
        set(n ${CMAKE_MATCH_1})
        if(NOT n MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
          list(APPEND names ${n})
        endif()
      endif()
    endforeach()
  endif()
  set(${var} ${names} PARENT_SCOPE)
endfunction()

# Writes CONTENT to FILE unless it holds that already, so that what depends
# on the file is not made again for nothing.
function(quelt_write_if_changed file content)
  set(had "")
  if(EXISTS ${file})
    file(READ ${file} had)
  endif()
  if(NOT had STREQUAL content)
    file(WRITE ${file} "${content}")
  endif()
endfunction()

# quelt_sealed_library(NAME LAYER SOURCES... LINKS... PRIVATE_LINKS... SEALED...)
# A layer's library as one object, whose calls into the SEALED shared
# libraries no other object can make. Every name those libraries define is
# wrapped on each link that takes the layer (ld --wrap=NAME: a reference to
# NAME becomes one to __wrap_NAME, which nothing defines), and the layer's
# own object, its sources joined with ld -r, refers to each as __real_NAME,
# which the wrapping leads to NAME itself. The libraries stay shared and on
# the program's link; a call into them from any other object fails to link
# ("undefined reference to `__wrap_initscr'").
set(QUELT_SEAL_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QueltSeal.cmake)
function(quelt_sealed_library name layer)
  cmake_parse_arguments(S "" "" "SOURCES;LINKS;PRIVATE_LINKS;SEALED" ${ARGN})
  add_library(${name}_objects OBJECT ${S_SOURCES})
  # An object library links nothing: this gives its sources the headers only.
  target_link_libraries(${name}_objects PRIVATE ${S_LINKS} ${S_PRIVATE_LINKS})
  quelt_layer_view(${name}_objects ${layer})
  quelt_tidy(${name}_objects)

  # The names the sealed libraries define, as the configure run finds them.
  set(names)
  foreach(library ${S_SEALED})
    quelt_shared_library_names(found ${library})
    list(APPEND names ${found})
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(renames "")
  set(wraps "")
  foreach(n ${names})
    string(APPEND renames "${n} __real_${n}\n")
    string(APPEND wraps "--wrap=${n}\n")
  endforeach()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name}_sealed)
  quelt_write_if_changed(${base}.renames "${renames}")
  quelt_write_if_changed(${base}.wraps "${wraps}")

  add_custom_command(
    OUTPUT ${base}.o
    COMMAND ${CMAKE_COMMAND} -DOUT=${base}.o "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:${name}_objects>,|>"
            -DRENAMES=${base}.renames -DLD=${CMAKE_LINKER} -DOBJCOPY=${CMAKE_OBJCOPY} -P ${QUELT_SEAL_SCRIPT}
    DEPENDS $<TARGET_OBJECTS:${name}_objects> ${base}.renames ${QUELT_SEAL_SCRIPT}
    COMMENT "Sealing ${name}: its calls into ${S_SEALED} under names of its own"
    VERBATIM)
  add_library(${name} STATIC ${base}.o)
  set_source_files_properties(${base}.o PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${name} PUBLIC ${S_LINKS} ${S_SEALED})
  # -Wl, not LINKER: (-Xlinker): clang would read "@file" as its own
  # response file, and the linker's options as its own.
  target_link_options(${name} INTERFACE "-Wl,@${base}.wraps")
endfunction()

# clang-tidy on TARGET's sources as they compile, when asked for.
function(quelt_tidy target)
  if(QUELT_CLANG_TIDY)
    set_target_properties(${target} PROPERTIES CXX_CLANG_TIDY ${QUELT_CLANG_TIDY_PROGRAM})
  endif()
endfunction()

# The generated file that includes HEADER (named from the top of the view)
# alone, for LAYER; written only when it changes.
function(quelt_header_unit var layer header)
  string(MAKE_C_IDENTIFIER ${header} unit_name)
  set(unit ${CMAKE_BINARY_DIR}/header-units/${layer}/${unit_name}.cpp)
  quelt_write_if_changed(${unit} "#include \"${header}\"\n")
  set(${var} ${unit} PARENT_SCOPE)
endfunction()

# The headers of the folders name=dir, each named from the top of the view.
function(quelt_headers_of var)
  set(all)
  foreach(pair ${ARGN})
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 folder)
    list(GET pair 1 dir)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
    list(SORT headers)
    foreach(header ${headers})
      list(APPEND all ${folder}/${header})
    endforeach()
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# Every header of a layer's folders (name=dir), each included alone by a
# generated file and compiled against the layer's view as part of the build:
# a header that reaches outside the view fails the build like any source
# would, whether or not a source of the layer includes it.
function(quelt_header_units name layer)
  quelt_headers_of(headers ${ARGN})
  set(units)
  foreach(header ${headers})
    quelt_header_unit(unit ${layer} ${header})
    list(APPEND units ${unit})
  endforeach()
  if(units)
    add_library(${name}_headers OBJECT ${units})
    target_link_libraries(${name}_headers PRIVATE ${name})
    quelt_layer_view(${name}_headers ${layer})
  endif()
endfunction()

# The links of LAYER's view, as name=dir entries.
function(quelt_view_links var layer)
  get_property(sees GLOBAL PROPERTY QUELT_SEES_${layer})
  get_property(extra GLOBAL PROPERTY QUELT_EXTRA_OF_${layer})
  set(links)
  foreach(folder ${sees})
    # A folder inside another that is seen comes with it.
    set(inside FALSE)
    foreach(outer ${sees})
      if(folder MATCHES "^${outer}/")
        set(inside TRUE)
      endif()
    endforeach()
    if(NOT inside)
      list(APPEND links ${folder}=${CMAKE_SOURCE_DIR}/src/${folder})
    endif()
  endforeach()
  list(APPEND links ${extra})
  set(${var} ${links} PARENT_SCOPE)
endfunction()

# Makes the folder VIEW hold exactly the links name=dir of LINKS.
function(quelt_make_view view)
  set(links ${ARGN})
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
    file(MAKE_DIRECTORY ${view})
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
endfunction()

# quelt_layer_view(TARGET LAYER [name=dir ...]): TARGET's include path shows
# what LAYER sees; each name=dir adds a link "name" to dir (a test tree).
function(quelt_layer_view target layer)
  get_property(known GLOBAL PROPERTY QUELT_SEES_${layer} SET)
  if(NOT known)
    message(FATAL_ERROR "quelt_layer_view(${target}): no layer ${layer} was declared before it")
  endif()
  quelt_view_links(links ${layer})
  list(APPEND links ${ARGN})
  set(view ${CMAKE_BINARY_DIR}/layer-views/${target})
  quelt_make_view(${view} ${links})
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# Whether FOLDER is in LAYER's view: it or a folder above it is linked there.
function(quelt_layer_sees var layer folder)
  get_property(sees GLOBAL PROPERTY QUELT_SEES_${layer})
  get_property(extra GLOBAL PROPERTY QUELT_EXTRA_OF_${layer})
  foreach(e ${extra})
    string(REPLACE "=" ";" pair ${e})
    list(GET pair 0 extra_name)
    list(APPEND sees ${extra_name})
  endforeach()
  set(${var} FALSE PARENT_SCOPE)
  foreach(seen ${sees})
    if(folder STREQUAL seen OR folder MATCHES "^${seen}/")
      set(${var} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# A probe for every pair of layer and folder: a file that includes one header
# of the folder, compiled alone against the layer's view. Where the layer may
# not see the folder the compile must fail because the header is out of view
# (layers.LAYER.may_not_include.FOLDER); where it may, it must compile
# (layers.LAYER.may_include.FOLDER). The probes compile only their own file,
# outside the build, so they run beside every other test.
function(quelt_layer_checks)
  set(probes ${CMAKE_BINARY_DIR}/layer-probes)
  get_property(layers GLOBAL PROPERTY QUELT_LAYERS)
  get_property(folders GLOBAL PROPERTY QUELT_ALL_FOLDERS)
  list(REMOVE_DUPLICATES folders)
  foreach(layer ${layers})
    quelt_view_links(links ${layer})
    set(view ${probes}/views/${layer})
    quelt_make_view(${view} ${links})
    foreach(folder ${folders})
      get_property(extra_dir GLOBAL PROPERTY QUELT_EXTRA_DIR_${folder})
      if(extra_dir)
        set(dir ${extra_dir})
      else()
        set(dir ${CMAKE_SOURCE_DIR}/src/${folder})
      endif()
      file(GLOB headers RELATIVE ${dir} ${dir}/*.h)
      if(NOT headers)
        continue()
      endif()
      list(SORT headers)
      list(GET headers 0 header)
      string(MAKE_C_IDENTIFIER ${folder} folder_id)
      set(probe ${probes}/${layer}_${folder_id}.cpp)
      quelt_write_if_changed(${probe} "#include \"${folder}/${header}\"\n")
      quelt_layer_sees(visible ${layer} ${folder})
      if(visible)
        set(test layers.${layer}.may_include.${folder})
      else()
        set(test layers.${layer}.may_not_include.${folder})
      endif()
      add_test(NAME ${test}
               COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${view} ${probe})
      if(NOT visible)
        # Failing is not enough: it must fail because the header is out of view.
        set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION
                             "fatal error: ${folder}/${header}: No such file or directory")
      endif()
    endforeach()
  endforeach()
endfunction()

# quelt_header_fixtures(ROOT): the same header units for the headers of test
# folders, ROOT/FOLDER standing for a layer's FOLDER: each header alone,
# compiled against the layer's view (with ROOT behind it, where the fixtures
# are found). A header named refused_* must fail because what it includes is
# out of view (layers.LAYER.header_alone.HEADER); any other must compile. Every
# header of a folder is compiled, not one standing for the folder.
function(quelt_header_fixtures root)
  set(probes ${CMAKE_BINARY_DIR}/layer-probes)
  get_property(layers GLOBAL PROPERTY QUELT_LAYERS)
  foreach(layer ${layers})
    get_property(folders GLOBAL PROPERTY QUELT_FOLDERS_OF_${layer})
    foreach(folder ${folders})
      if(NOT IS_DIRECTORY ${root}/${folder})
        continue()
      endif()
      quelt_headers_of(headers ${folder}=${root}/${folder})
      foreach(header ${headers})
        quelt_header_unit(unit ${layer}-fixtures ${header})
        set(test layers.${layer}.header_alone.${header})
        add_test(NAME ${test} COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
                                      -I${probes}/views/${layer} -I${root} ${unit})
        get_filename_component(base ${header} NAME)
        if(base MATCHES "^refused_")
          set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "fatal error: [^:]+: No such file or directory")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
