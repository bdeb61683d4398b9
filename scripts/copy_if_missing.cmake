# Copies SRC to DST only when DST does not exist yet (never overwrites the user's file).
if(NOT EXISTS "${DST}")
    file(COPY_FILE "${SRC}" "${DST}")
endif()
