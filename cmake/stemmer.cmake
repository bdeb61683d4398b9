# The Italian stemmer of the extended search (Debian: libstemmer-dev), for the program and the fuzz
# targets alike. Without it the extended search compares words as written and says so.
function(foliarium_use_stemmer target)
    find_path(LIBSTEMMER_INCLUDE_DIR libstemmer.h)
    find_library(LIBSTEMMER_LIBRARY stemmer)
    if(LIBSTEMMER_INCLUDE_DIR AND LIBSTEMMER_LIBRARY)
        target_include_directories(${target} PUBLIC ${LIBSTEMMER_INCLUDE_DIR})
        target_link_libraries(${target} PUBLIC ${LIBSTEMMER_LIBRARY})
        target_compile_definitions(${target} PRIVATE FOLIARIUM_HAVE_LIBSTEMMER)
    else()
        message(WARNING "libstemmer not found: the extended search will compare words without their forms")
    endif()
endfunction()
