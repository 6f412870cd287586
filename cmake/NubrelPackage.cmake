# The Debian package of the installed tree (`cpack` in a build folder). Its Depends line comes
# from what the executable and its libraries link (dpkg-shlibdeps), plus the programs the client
# starts. Installing a newer package puts every file in place in one dpkg run; the running client
# loaded its libraries at start, so it never mixes them with the new ones.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${NUBREL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${NUBREL_VERSION})
set(CPACK_PACKAGE_VENDOR "Nubrel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Push-to-talk voice client")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Nubrel developers")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Where dpkg-shlibdeps finds the libraries the package brings itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${NUBREL_PRIVATE_LIBRARY_DIR})
# Started, not linked: media decoding for the radio, the browser for the sign-in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, pulseaudio | pipewire-pulse")
include(CPack)
