# What `cmake --install` puts in place, under the install prefix (GNUInstallDirs):
#   bin/TolmMac                              a link to the application
#   libexec/tolm/TolmMac                     the application, with TolmMac.settings.json beside it
#   libexec/tolm/TolmAwakeHelper             the helper daemon, and tolm-sleep-tool, its sleep switch
#   lib/systemd/system/tolm-awake.{socket,service}
#   share/polkit-1/actions/com.ardenfel.tolm.mac.awake.policy
#   share/applications/com.ardenfel.tolm.mac.desktop, share/icons/hicolor/scalable/apps/…svg
# Paths inside the units, the policy and the desktop entry follow the prefix. systemd reads units under
# /usr and /usr/local; the policy kit reads actions under /usr/share only, so a copy installed elsewhere
# needs its policy linked there.
include(GNUInstallDirs)

set(TOLM_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING "Where the helper's units go, under the prefix")
set(TOLM_POLKIT_ACTIONS_DIR_RELATIVE "${CMAKE_INSTALL_DATADIR}/polkit-1/actions")
set(tolm_libexec "${CMAKE_INSTALL_LIBEXECDIR}/tolm")

set(TOLM_INSTALL_LIBEXECDIR "${CMAKE_INSTALL_FULL_LIBEXECDIR}/tolm")
set(TOLM_INSTALL_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}")
set(TOLM_POLKIT_ACTIONS_DIR "${CMAKE_INSTALL_PREFIX}/${TOLM_POLKIT_ACTIONS_DIR_RELATIVE}")
set(packaging "${CMAKE_SOURCE_DIR}/packaging")
set(configured "${CMAKE_BINARY_DIR}/packaging")
configure_file("${packaging}/systemd/tolm-awake.service.in" "${configured}/tolm-awake.service" @ONLY)
configure_file("${packaging}/systemd/tolm-awake.socket" "${configured}/tolm-awake.socket" COPYONLY)
configure_file("${packaging}/polkit/com.ardenfel.tolm.mac.awake.policy.in"
               "${configured}/com.ardenfel.tolm.mac.awake.policy" @ONLY)

install(TARGETS TolmAwakeHelper tolm-sleep-tool RUNTIME DESTINATION "${tolm_libexec}" COMPONENT helper)
install(FILES "${configured}/tolm-awake.service" "${configured}/tolm-awake.socket"
        DESTINATION "${TOLM_SYSTEMD_UNIT_DIR}" COMPONENT helper)
install(FILES "${configured}/com.ardenfel.tolm.mac.awake.policy"
        DESTINATION "${TOLM_POLKIT_ACTIONS_DIR_RELATIVE}" COMPONENT helper)

if(TOLM_BUILD_APP)
    configure_file("${packaging}/desktop/com.ardenfel.tolm.mac.desktop.in"
                   "${configured}/com.ardenfel.tolm.mac.desktop" @ONLY)
    install(TARGETS TolmMac RUNTIME DESTINATION "${tolm_libexec}" COMPONENT application)
    # The application reads its settings from beside its own (resolved) executable.
    install(FILES "${CMAKE_BINARY_DIR}/src/TolmMac/TolmMac.settings.json" DESTINATION "${tolm_libexec}"
            COMPONENT application)
    file(RELATIVE_PATH link_target "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}/tolm/TolmMac")
    file(CREATE_LINK "${link_target}" "${configured}/TolmMac" SYMBOLIC)
    install(FILES "${configured}/TolmMac" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT application)
    install(FILES "${configured}/com.ardenfel.tolm.mac.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
            COMPONENT application)
    install(FILES "${packaging}/desktop/com.ardenfel.tolm.mac.svg"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" COMPONENT application)
endif()

include(TolmPackage)
