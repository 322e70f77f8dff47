# The Debian package (scripts/package): everything `cmake --install` puts in place, its dependencies read
# from the shared libraries the programs link (dpkg-shlibdeps), and maintainer scripts that enable the
# helper's socket on install, restart the helper on upgrade and stop and disable it on removal.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tolm")
set(CPACK_PACKAGE_VENDOR "Ardenfel")
set(CPACK_PACKAGE_CONTACT "Tolm <${TOLM_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tolm, your coding assistants from your phone and your desk")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sleep tool runs systemctl; the helper asks logind and the policy kit over the system bus; the window
# needs Qt's platform plugins, which no program links. The programs' packed relocations need a loader of
# glibc 2.36, which the symbols they link do not tell.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "systemd, polkitd | policykit-1, dbus, qt6-qpa-plugins, libc6 (>= 2.36)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The desktop companion of the Tolm assistant service, and its small helper daemon that keeps the computer awake with the lid closed while the assistants work.")
configure_file("${CMAKE_SOURCE_DIR}/packaging/debian/prerm.in" "${CMAKE_BINARY_DIR}/packaging/debian/prerm" @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_SOURCE_DIR}/packaging/debian/postinst;${CMAKE_BINARY_DIR}/packaging/debian/prerm;${CMAKE_SOURCE_DIR}/packaging/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
