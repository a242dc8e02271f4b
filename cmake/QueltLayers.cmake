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
#             [PRIVATE_LINKS targets...] [FOLDED archives...] [EXTRA name=dir...])
# The library of one layer. FOLDERS are its own folders under src/; LINKS the
# layers (or outside libraries) below it, whose headers it may include;
# PRIVATE_LINKS libraries whose headers only its sources see; FOLDED static
# archives of those libraries, folded into the layer's one object with their
# names made local (quelt_sealed_library), so that no link above the layer
# sees them; EXTRA folders outside src/ that it owns, by link name.
# Every header of the layer is compiled alone against the layer's view
# (quelt_header_units), whether or not a source includes it.
function(quelt_layer name layer)
  cmake_parse_arguments(L "" "" "FOLDERS;SOURCES;LINKS;PRIVATE_LINKS;FOLDED;EXTRA" ${ARGN})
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

  if(L_SOURCES AND L_FOLDED)
    quelt_sealed_library(${name} ${layer} SOURCES ${L_SOURCES} LINKS ${L_LINKS}
                         PRIVATE_LINKS ${L_PRIVATE_LINKS} FOLDED ${L_FOLDED})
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

# quelt_sealed_library(NAME LAYER SOURCES... LINKS... PRIVATE_LINKS... FOLDED...)
# A layer's library as one object: its sources compiled (seeing the headers
# of PRIVATE_LINKS), joined with the members of the FOLDED archives they need,
# and every name the layer's own objects do not define made local. A program
# that links the layer gets nothing of the folded libraries but through the
# layer: a call from above into them names no symbol and fails to link.
set(QUELT_SEAL_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QueltSeal.cmake)
function(quelt_sealed_library name layer)
  cmake_parse_arguments(S "" "" "SOURCES;LINKS;PRIVATE_LINKS;FOLDED" ${ARGN})
  add_library(${name}_objects OBJECT ${S_SOURCES})
  # An object library links nothing: this gives its sources the headers only.
  target_link_libraries(${name}_objects PRIVATE ${S_LINKS} ${S_PRIVATE_LINKS})
  quelt_layer_view(${name}_objects ${layer})
  quelt_tidy(${name}_objects)
  set(sealed ${CMAKE_CURRENT_BINARY_DIR}/${name}_sealed.o)
  string(REPLACE ";" "|" archives "${S_FOLDED}")
  add_custom_command(
    OUTPUT ${sealed}
    COMMAND ${CMAKE_COMMAND} -DOUT=${sealed} "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:${name}_objects>,|>"
            "-DARCHIVES=${archives}" -DLD=${CMAKE_LINKER} -DNM=${CMAKE_NM} -DOBJCOPY=${CMAKE_OBJCOPY}
            -P ${QUELT_SEAL_SCRIPT}
    DEPENDS $<TARGET_OBJECTS:${name}_objects> ${S_FOLDED} ${QUELT_SEAL_SCRIPT}
    COMMENT "Sealing ${name}: its objects and what it uses of ${S_FOLDED}"
    VERBATIM)
  add_library(${name} STATIC ${sealed})
  set_source_files_properties(${sealed} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${name} PUBLIC ${S_LINKS})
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
  set(content "#include \"${header}\"\n")
  set(had "")
  if(EXISTS ${unit})
    file(READ ${unit} had)
  endif()
  if(NOT had STREQUAL content)
    file(WRITE ${unit} "${content}")
  endif()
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
      set(content "#include \"${folder}/${header}\"\n")
      set(had "")
      if(EXISTS ${probe})
        file(READ ${probe} had)
      endif()
      if(NOT had STREQUAL content)
        file(WRITE ${probe} "${content}")
      endif()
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
