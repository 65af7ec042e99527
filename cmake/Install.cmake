# Installation in the freedesktop places; debian/ packages the same tree.
include(GNUInstallDirs)
install(TARGETS QbxRead qbxtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/quirebox-manual.html ${PROJECT_BINARY_DIR}/src/reader/quirebox-manual.zh-TW.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quirebox)
# The desktop entry's name is the software centre's id of the program.
install(FILES ${PROJECT_SOURCE_DIR}/data/io.github.quirebox.Reader.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/io.github.quirebox.Reader.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/bash-completion/qbxtool
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/data/quirebox.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES ${PROJECT_SOURCE_DIR}/data/quirebox-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME quirebox.xml)
install(FILES ${PROJECT_SOURCE_DIR}/data/quirebox.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/quirebox.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME application-x-quirebox.svg)

# Manual pages, from scdoc sources; dated by the release, not the build.
find_program(SCDOC scdoc REQUIRED)
set(QBX_RELEASE_EPOCH 1797120000)  # 2026-12-13
set(QBX_MAN_PAGES)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
foreach(page QbxRead.1 qbxtool.1)
  set(source ${PROJECT_SOURCE_DIR}/data/man/${page}.scd)
  set(output ${PROJECT_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QBX_RELEASE_EPOCH}
                             sh -c "\"$1\" < \"$2\" > \"$3\"" scdoc ${SCDOC} ${source} ${output}
                     DEPENDS ${source} COMMENT "Manual page ${page}" VERBATIM)
  list(APPEND QBX_MAN_PAGES ${output})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${QBX_MAN_PAGES})
install(FILES ${QBX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

