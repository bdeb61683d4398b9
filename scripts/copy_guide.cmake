# Lays the built user guide SRC into the program folder as DST: when there is none, or when the one there
# was laid out by the build itself (its PDF creator is MARKER), so that a rebuild brings the guide up to
# date. Any other file of that name is the user's and stays as it is.
#   cmake -DSRC=<built Guida.pdf> -DDST=<program folder>/Guida.pdf -DMARKER=<creator> -P copy_guide.cmake
if(EXISTS "${DST}")
    if(IS_DIRECTORY "${DST}")
        message(STATUS "${DST} is a folder: the guide is not laid out")
        return()
    endif()
    # The creator is stored as UTF-16 (big-endian) text in the PDF's information dictionary.
    set(mark "")
    string(LENGTH "${MARKER}" length)
    math(EXPR last "${length} - 1")
    foreach(i RANGE ${last})
        string(SUBSTRING "${MARKER}" ${i} 1 c)
        string(HEX "${c}" hex)
        string(APPEND mark "00${hex}")
    endforeach()
    file(READ "${DST}" content HEX)
    string(FIND "${content}" "${mark}" at)
    if(at EQUAL -1)
        message(STATUS "${DST} is not the guide the build made: left as it is")
        return()
    endif()
    file(SHA256 "${SRC}" built)
    file(SHA256 "${DST}" present)
    if(built STREQUAL present)
        return()
    endif()
endif()
# A new name first, then renamed into place: an interrupted copy never leaves half a guide.
file(COPY_FILE "${SRC}" "${DST}.part")
file(RENAME "${DST}.part" "${DST}")
