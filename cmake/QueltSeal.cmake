# cmake -DOUT=file.o -DOBJECTS=a.o|b.o -DRENAMES=file -DLD=ld -DOBJCOPY=objcopy
#       -P QueltSeal.cmake
# One object of a layer's own objects, in which each reference to a name of
# RENAMES ("name new-name" a line) is made to the new name: the layer's
# calls into a library reach it under names that no other object uses.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(joined ${OUT}.joined.o)
execute_process(COMMAND ${LD} -r -o ${joined} ${objects} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${LD} -r failed for ${OUT}")
endif()
execute_process(COMMAND ${OBJCOPY} --redefine-syms=${RENAMES} ${joined} ${OUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJCOPY} failed for ${OUT}")
endif()
file(REMOVE ${joined})
