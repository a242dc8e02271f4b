# cmake -DOUT=file.o -DOBJECTS=a.o|b.o -DARCHIVES=x.a|y.a -DLD=ld -DNM=nm
#       -DOBJCOPY=objcopy -P QueltSeal.cmake
# One object of a layer's own objects and the members of ARCHIVES they need,
# in which only the names the layer's objects define stay global: a library
# folded in this way is part of the layer and of no link above it.
string(REPLACE "|" ";" objects "${OBJECTS}")
string(REPLACE "|" ";" archives "${ARCHIVES}")
set(joined ${OUT}.joined.o)
execute_process(COMMAND ${LD} -r -o ${joined} ${objects} ${archives} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${LD} -r failed for ${OUT}")
endif()
execute_process(COMMAND ${NM} -g --defined-only --format=posix ${objects}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} failed for ${OUT}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(keep "")
foreach(line ${lines})
  # "name type value size", after "file.o:" headers.
  if(line MATCHES "^([^ ]+) [A-Za-z] ")
    string(APPEND keep "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
file(WRITE ${OUT}.keep "${keep}")
execute_process(COMMAND ${OBJCOPY} --keep-global-symbols=${OUT}.keep ${joined} ${OUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJCOPY} failed for ${OUT}")
endif()
file(REMOVE ${joined})
