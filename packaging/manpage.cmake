# Writes the gzipped manual page of foliarium-cli from its own --help, so the two never disagree.
#   cmake -DCLI=<foliarium-cli> -DVERSION=<version> -DOUT=<foliarium-cli.1.gz> -P manpage.cmake
# (A sanitizer build runs it too: leak reports at exit would only get in the way.)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${CLI} --help OUTPUT_VARIABLE help
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "foliarium-cli --help failed: ${status}")
endif()
# troff: backslashes doubled, a line starting with a dot or a quote kept as text.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(CONCAT page
    ".TH FOLIARIUM-CLI 1 \"\" \"Foliarium ${VERSION}\" \"Comandi utente\"\n"
    ".SH NOME\n"
    "foliarium-cli \\- controlla, cerca, mostra ed esporta gli archivi di Foliarium dal terminale\n"
    ".SH DESCRIZIONE\n"
    ".nf\n"
    "${help}"
    ".fi\n"
    ".SH VEDERE ANCHE\n"
    ".BR foliarium (1)\n")
get_filename_component(dir ${OUT} DIRECTORY)
string(REGEX REPLACE "\\.gz$" "" plain "${OUT}")
file(WRITE ${plain} "${page}")
execute_process(COMMAND gzip -9nf ${plain} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed")
endif()
