# Removes every file that RECORD lists (the paths an install really wrote,
# DESTDIR included), then QUELT's own directories (lib/quelt,
# share/doc/quelt, share/quelt and its terminfo) when they are left empty,
# innermost first. Shared directories such as bin/ or share/man/man1 stay.
# The record goes last, and only when every file it lists is gone: a file
# that could not be removed (no right to, say, after `sudo make install`) is
# named, the run fails, and the record is kept for another try with that
# right.
if(NOT EXISTS "${RECORD}")
  message(FATAL_ERROR "Nothing to uninstall: ${RECORD} does not exist (make install writes it).")
endif()
file(STRINGS "${RECORD}" installed)
set(own_dirs)
set(kept)
foreach(f ${installed})
  if(IS_SYMLINK "${f}" OR EXISTS "${f}")
    file(REMOVE "${f}")
    if(IS_SYMLINK "${f}" OR EXISTS "${f}")
      list(APPEND kept "${f}")
      continue()
    endif()
    message(STATUS "Removed ${f}")
  else()
    message(STATUS "Already gone: ${f}")
  endif()
  get_filename_component(dir "${f}" DIRECTORY)
  if(dir MATCHES "/lib/quelt$" OR dir MATCHES "/share/doc/quelt$")
    list(APPEND own_dirs "${dir}")
  elseif(dir MATCHES "/share/quelt/terminfo/[^/]+$")
    # Each letter's directory; the two above it come last.
    list(APPEND own_dirs "${dir}")
    get_filename_component(terminfo "${dir}" DIRECTORY)
    get_filename_component(share_quelt "${terminfo}" DIRECTORY)
  endif()
endforeach()
if(DEFINED terminfo)
  list(APPEND own_dirs "${terminfo}" "${share_quelt}")
endif()
list(REMOVE_DUPLICATES own_dirs)
foreach(d ${own_dirs})
  file(GLOB left LIST_DIRECTORIES true "${d}/*" "${d}/.*")
  if(IS_DIRECTORY "${d}" AND NOT left)
    file(REMOVE_RECURSE "${d}")  # empty, as just checked
    if(IS_DIRECTORY "${d}")
      list(APPEND kept "${d}")
    else()
      message(STATUS "Removed ${d}")
    endif()
  endif()
endforeach()
if(kept)
  list(JOIN kept "\n  " names)
  message(FATAL_ERROR "Could not remove (no right to? try again as the user who installed):\n  ${names}\n"
                      "${RECORD} is kept for the next make uninstall.")
endif()
file(REMOVE "${RECORD}")
