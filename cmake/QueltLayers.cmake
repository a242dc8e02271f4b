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
#             [PRIVATE_LINKS targets...] [EXTRA name=dir...])
# The library of one layer. FOLDERS are its own folders under src/; LINKS the
# layers (or outside libraries) below it, whose headers it may include;
# PRIVATE_LINKS libraries it uses inside its sources only, whose headers no
# layer above sees; EXTRA folders outside src/ that it owns, by link name.
# A layer without sources gets a translation unit per header, so that its
# headers are compiled against its view too.
function(quelt_layer name layer)
  cmake_parse_arguments(L "" "" "FOLDERS;SOURCES;LINKS;PRIVATE_LINKS;EXTRA" ${ARGN})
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

  if(L_SOURCES)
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
    quelt_header_units(${name} ${layer} ${L_FOLDERS})
  endif()
endfunction()

# clang-tidy on TARGET's sources as they compile, when asked for.
function(quelt_tidy target)
  if(QUELT_CLANG_TIDY)
    set_target_properties(${target} PROPERTIES CXX_CLANG_TIDY ${QUELT_CLANG_TIDY_PROGRAM})
  endif()
endfunction()

# Every header of a header-only layer, included alone by a generated file and
# compiled against the layer's view as part of the build: a header that
# reaches outside the view fails the build like any source would.
function(quelt_header_units name layer)
  set(units)
  foreach(folder ${ARGN})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    foreach(header ${headers})
      string(MAKE_C_IDENTIFIER ${header} unit_name)
      set(unit ${CMAKE_BINARY_DIR}/header-units/${layer}/${unit_name}.cpp)
      set(content "#include \"${header}\"\n")
      if(EXISTS ${unit})
        file(READ ${unit} had)
      else()
        set(had "")
      endif()
      if(NOT had STREQUAL content)
        file(WRITE ${unit} "${content}")
      endif()
      list(APPEND units ${unit})
    endforeach()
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
