# Installing and packaging. What a Debian system needs beside the executables (the desktop entry,
# the theme icons, the manual pages, the AppStream metainfo, the copyright file and the Debian
# changelog) and the Debian package built from it all by CPack's DEB generator:
#
#   scripts/zq package        builds build-package/package/zq7260fp_<version>_<arch>.deb
#   scripts/zq package-test   builds it and runs the tests of tests/package (CTest label package)
#
# Included at the end of the top-level CMakeLists.txt, so that every executable target exists.

option(ZQ_PACKAGE_TESTS "Add the tests of the Debian package (label package; they build it with cpack)" OFF)

set(ZQ_APP_ID com.tarvex.zq7260fp)  # the desktop entry's and the metainfo's id
set(ZQ_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})

# The command-line program joins the panel in the package once it is built.
if(TARGET zq7260)
    install(TARGETS zq7260 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # What zq7260 --listen runs (app/CMakeLists.txt).
    install(TARGETS zq7260-listen RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zq7260)
endif()

# Desktop integration: the menu entry, the icon in every size tools/imagegen draws, and what
# software centres show.
set(ZQ_ICON_SIZES 16 32 48 64 128 256)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${ZQ_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${ZQ_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${ZQ_ICON_SIZES})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/zq7260fp-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zq7260fp.png)
endforeach()

# Manual pages and documents are installed compressed, without a name or time stamp in the gzip
# header, so that two builds of the same sources give the same package.
find_program(ZQ_GZIP gzip)
if(NOT ZQ_GZIP)
    message(FATAL_ERROR "gzip is needed to compress the manual pages")
endif()
# The command-line program's page joins once it is written; a file added to docs/man configures
# the build again.
set(ZQ_MAN_PAGES zq7260fp.1)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/man/zq7260.1)
    list(APPEND ZQ_MAN_PAGES zq7260.1)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man)
# zq_gzip(<source> <output .gz>): a build rule that compresses source into output.
set(ZQ_COMPRESSED_FILES)
function(zq_gzip source output)
    get_filename_component(dir ${output} DIRECTORY)
    string(REGEX REPLACE "\\.gz$" "" plain ${output})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
        COMMAND ${ZQ_GZIP} -9nf ${plain}
        DEPENDS ${source}
        VERBATIM)
    set(ZQ_COMPRESSED_FILES ${ZQ_COMPRESSED_FILES} ${output} PARENT_SCOPE)
endfunction()
foreach(page ${ZQ_MAN_PAGES})
    zq_gzip(${PROJECT_SOURCE_DIR}/docs/man/${page} ${PROJECT_BINARY_DIR}/package-files/man/${page}.gz)
    install(FILES ${PROJECT_BINARY_DIR}/package-files/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
zq_gzip(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${PROJECT_BINARY_DIR}/package-files/doc/changelog.Debian.gz)
zq_gzip(${PROJECT_SOURCE_DIR}/docs/simulated-system.md ${PROJECT_BINARY_DIR}/package-files/doc/simulated-system.md.gz)
add_custom_target(zq_package_files ALL DEPENDS ${ZQ_COMPRESSED_FILES})
# The package is not meant for Debian's archive, so its first changelog entry closes no bug.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
              ${PROJECT_BINARY_DIR}/package-files/doc/changelog.Debian.gz
              ${PROJECT_BINARY_DIR}/package-files/doc/simulated-system.md.gz
        DESTINATION ${ZQ_PACKAGE_DOCDIR})

# The package's version is the project's, with the Debian revision of the changelog's newest entry
# for it ("zq7260fp (4.3.1-1) ...").
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog ZQ_CHANGELOG_TOP LIMIT_COUNT 1)
if(ZQ_CHANGELOG_TOP MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}-([0-9A-Za-z.+~]+)\\) ")
    set(ZQ_DEBIAN_REVISION ${CMAKE_MATCH_1})
else()
    message(WARNING "cmake/debian/changelog has no entry for version ${PROJECT_VERSION} at its top; "
                    "the package is built as ${PROJECT_VERSION}-1 and its changelog does not match it")
    set(ZQ_DEBIAN_REVISION 1)
endif()
set(ZQ_DEBIAN_ARCH amd64)
find_program(ZQ_DPKG dpkg)
if(ZQ_DPKG)
    execute_process(COMMAND ${ZQ_DPKG} --print-architecture OUTPUT_VARIABLE ZQ_DEBIAN_ARCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(ZQ_DEB_FILE ${PROJECT_NAME}_${PROJECT_VERSION}-${ZQ_DEBIAN_REVISION}_${ZQ_DEBIAN_ARCH}.deb)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR Tarvex)
set(CPACK_PACKAGE_CONTACT "Tarvex <support@tarvex.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "soft front panel of the Zentrix 7260 ADC function card")
# The long description, in lines of at most 80 characters as Debian's tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "The desktop panel from which an engineer operates the Zentrix 7260\n"
    "24-Channel Enhanced ADC Function Card, in a VXI or LXI carrier, without\n"
    "writing a program. It connects to the card by an automatic search of every\n"
    "VISA carrier, by a typed descriptor, or runs in a demo mode without hardware;\n"
    "it configures the card's front end and its acquisition, runs and triggers\n"
    "acquisitions, plots every selected channel in volts against seconds or\n"
    "samples, and saves and records the data as CSV files.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME ${ZQ_DEB_FILE})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZQ_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZQ_DEBIAN_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the libraries the executables link, as dpkg-shlibdeps finds them. The Plastique style
# is a plugin that Qt loads at run time; without it the panel falls back to Fusion, hence only a
# recommendation. The xcb platform plugin comes with libqt5gui5, one of the libraries linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt5-style-plugin-plastique)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

if(ZQ_PACKAGE_TESTS)
    enable_testing()
    add_subdirectory(tests/package)
endif()
