# `cpack -G DEB` in a build folder: a Debian package of what `cmake --install` puts under /usr.
# The shared libraries it needs are found by dpkg-shlibdeps; lintian checks the result in CI.
set(CPACK_PACKAGE_NAME lectern)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ostrel Vane")
set(CPACK_PACKAGE_CONTACT "Ostrel Vane <feedback@ostrelvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "illustrated primer of the Arabic script of the Quran")
set(CPACK_PACKAGE_DESCRIPTION
    "Lectern teaches children to read the Arabic script of the Quran. It is\n"
    "an illustrated primer of 75 pages with English captions: single letters,\n"
    "joined forms, vowel marks, syllables and words. A tap on a letter,\n"
    "syllable or word plays its pronunciation.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.ostrelvane.com/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
