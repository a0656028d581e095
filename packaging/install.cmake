# Installing the game with the standard folders: the program in bin/, its
# data in share/last-order/ (the source assets and the ones generated at build
# time, merged), a desktop entry, an icon in the hicolor theme and AppStream
# metainfo. The program finds its data relative to itself, so the tree can be
# installed under any prefix (or unpacked from the .deb anywhere).
include(GNUInstallDirs)

set(LO_APP_ID "org.lastorder.LastOrder")
file(RELATIVE_PATH LO_INSTALL_DATA_RELATIVE "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/last-order")
target_compile_definitions(last-order PRIVATE LO_INSTALL_DATA_RELATIVE="${LO_INSTALL_DATA_RELATIVE}")

install(TARGETS last-order RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION "${CMAKE_INSTALL_DATADIR}/last-order")
install(DIRECTORY "${LO_GENERATED_ASSETS}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/last-order"
        PATTERN ".generated" EXCLUDE
        PATTERN "icons" EXCLUDE)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/${LO_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${LO_GENERATED_ASSETS}/icons/last-order.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps")
configure_file("${CMAKE_SOURCE_DIR}/packaging/${LO_APP_ID}.metainfo.xml"
               "${CMAKE_BINARY_DIR}/packaging/${LO_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/${LO_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# cpack -G DEB: a .deb whose dependencies dpkg-shlibdeps reads off the program.
set(CPACK_PACKAGE_NAME "last-order")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "First-person horror night shift in a street-food kiosk")
set(CPACK_PACKAGE_DESCRIPTION
    "You work the night shift in a small street-food kiosk, serving the visitors who come to the window.\nSome of them are not what they seem.")
set(CPACK_PACKAGE_CONTACT "Last Order developers <last-order@localhost>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "last-order")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# The strip step keeps the package small; symbols stay in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)

# The package is built, unpacked without root and started headless: it must
# find its own data in the unpacked tree.
if(LO_BUILD_TESTS)
  add_test(NAME Install.DebPackageUnpacksAndStarts
           COMMAND bash "${CMAKE_SOURCE_DIR}/packaging/check-deb.sh" "${CMAKE_BINARY_DIR}" "${LO_APP_ID}")
  set_tests_properties(Install.DebPackageUnpacksAndStarts PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
