# Installs the manual pages, run by `cmake --install` with PAGES, SOURCE_DIR, WORK_DIR,
# DOC_DIR and MAN_DIR set: each page with @DOCDIR@ made the folder the docs are installed in,
# packed as Debian packs manual pages (gzip -9 without a time stamp).
# A long folder may be broken after its slashes (troff's \:), never hyphenated.
string(REPLACE "/" "/\\:" doc_dir_text "${DOC_DIR}")
foreach(page ${PAGES})
    file(READ ${SOURCE_DIR}/${page}.1 text)
    string(REPLACE "@DOCDIR@" "${doc_dir_text}" text "${text}")
    file(WRITE ${WORK_DIR}/${page}.1 "${text}")
    execute_process(COMMAND gzip -9nf ${WORK_DIR}/${page}.1 RESULT_VARIABLE packed)
    if(NOT packed EQUAL 0)
        message(FATAL_ERROR "the manual page ${page}(1) could not be packed")
    endif()
    file(INSTALL ${WORK_DIR}/${page}.1.gz DESTINATION ${MAN_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
